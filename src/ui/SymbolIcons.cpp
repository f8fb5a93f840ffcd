/*
 * Resolves symbol names to icons and recolours them. A name found in the table is looked up in the
 * desktop's icon theme with the bundled SVG as fallback; an unlisted name goes straight to the
 * SVG. tinted renders that icon and repaints its pixels, and tintedIcon gathers such pixmaps in
 * several sizes. The status and application icons do not go through the table. The table, its hash
 * and the resource registration are set up on first use and then shared.
 */
#include "ui/SymbolIcons.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <utility>

// The resources of a static library are registered by hand (outside any namespace).
static void registerSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace quorvel {

namespace {

// The initialiser of a static local runs once, even if threads arrive together, so callers may
// call this as often as they like.
void ensureResources()
{
    static const bool registered = [] {
        registerSymbolResources();
        return true;
    }();
    // Avoids an unused-variable warning; only the side effect of the initialiser matters.
    static_cast<void>(registered);
}

// The order here is the order names() returns. Two symbols may share a theme name, as "folder" and
// "folder.fill" do, but a symbol should be listed once: in themeNames a later entry would replace
// the earlier one, while names() would list both.
const QList<std::pair<QString, QString>>& symbolTable()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("exclamationmark"), QStringLiteral("emblem-important")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("tray"), QStringLiteral("mail-folder-inbox")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("system-search")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-default")},
        {QStringLiteral("folder.badge.questionmark"), QStringLiteral("dialog-question")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("security-high")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("tools-wizard")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("folder-open")},
        {QStringLiteral("archivebox"), QStringLiteral("package-x-generic")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh")},
        {QStringLiteral("bell"), QStringLiteral("preferences-system-notifications")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("sparkles"), QStringLiteral("starred")},
        {QStringLiteral("puzzlepiece.extension"), QStringLiteral("application-x-addon")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("folder-download")},
        {QStringLiteral("app.badge"), QStringLiteral("application-x-executable")},
        {QStringLiteral("arrow.down.app"), QStringLiteral("system-software-update")},
        {QStringLiteral("tray.full"), QStringLiteral("folder-documents")},
        {QStringLiteral("lock.shield"), QStringLiteral("dialog-password")},
        {QStringLiteral("globe"), QStringLiteral("applications-internet")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear")},
        {QStringLiteral("cursorarrow.click.2"), QStringLiteral("input-mouse")},
        {QStringLiteral("magnifyingglass.circle"), QStringLiteral("system-search")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("view-filter")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-export")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-about")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("waveform"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic")},
        {QStringLiteral("opticaldiscdrive"), QStringLiteral("media-optical")},
        {QStringLiteral("app.dashed"), QStringLiteral("application-x-executable")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("text-x-script")},
        {QStringLiteral("textformat"), QStringLiteral("font-x-generic")},
        {QStringLiteral("tablecells"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("questionmark.square.dashed"), QStringLiteral("unknown")},
    };
    return table;
}

const QHash<QString, QString>& themeNames()
{
    // A hash of the same pairs, so a lookup does not walk the list. It is built from symbolTable,
    // so a new symbol is added there only.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> byName;
        for (const auto& [symbol, theme] : symbolTable())
            byName.insert(symbol, theme);
        return byName;
    }();
    return names;
}

// The size is in logical pixels: 16 at ratio 2 asks for 32 device pixels. QIcon may return a
// smaller pixmap when it has nothing that large.
QPixmap drawn(const QIcon& icon, int size, qreal devicePixelRatio)
{
    return icon.pixmap(QSize(size, size), devicePixelRatio);
}

} // namespace

QStringList SymbolIcons::names()
{
    QStringList result;
    for (const auto& entry : symbolTable())
        result.append(entry.first);
    return result;
}

QString SymbolIcons::themeName(const QString& symbol)
{
    return themeNames().value(symbol);
}

QString SymbolIcons::fallbackPath(const QString& symbol)
{
    // Must come before the path is used, since the drawings can be opened only once their
    // resources are registered. The path is built for any name without checking that a drawing
    // exists.
    ensureResources();
    return QStringLiteral(":/quorvel/symbols/") + symbol + QStringLiteral(".svg");
}

QIcon SymbolIcons::icon(const QString& symbol)
{
    const QIcon fallback(fallbackPath(symbol));
    const QString name = themeName(symbol);
    // The fallback serves two cases: a symbol with no theme name, and a theme that lacks the named
    // icon.
    return name.isEmpty() ? fallback : QIcon::fromTheme(name, fallback);
}

QPixmap SymbolIcons::tinted(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = drawn(icon(symbol), size, devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    // The drawing's grey becomes the colour; its white inner marks (a check on a filled circle)
    // stay white so they read on any fill.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is not premultiplied, so the channels read below are the true colours even on
    // half-transparent edge pixels.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0)
                continue;
            // All three channels must exceed 220: (230, 230, 230) stays white, while (230, 230,
            // 220) takes the colour.
            const bool whiteMark = qRed(line[x]) > 220 && qGreen(line[x]) > 220 && qBlue(line[x]) > 220;
            const QColor target = whiteMark ? QColor(Qt::white) : color;
            // The pixel's alpha is scaled by the target's, which keeps smooth edges: 128 under a
            // colour of alpha 127 becomes 128 * 127 / 255 = 63. White marks have a target alpha of
            // 255 and keep theirs.
            line[x] = qRgba(target.red(), target.green(), target.blue(), alpha * target.alpha() / 255);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // Keeps the logical size: 32 device pixels at ratio 2 still draw as 16.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

QIcon SymbolIcons::tintedIcon(const QString& symbol, const QColor& color)
{
    QIcon result;
    // Three sizes at two ratios make six pixmaps, from 16 to 64 device pixels. The colour is baked
    // into them, so the icon does not follow a later palette change; its holder must build a new
    // one, as SymbolButton::applyTone does.
    for (int size : {16, 24, 32})
        for (qreal ratio : {1.0, 2.0})
            result.addPixmap(tinted(symbol, size, color, ratio));
    return result;
}

QIcon SymbolIcons::statusIcon(bool paused)
{
    // The path is used directly, so the desktop's icon theme does not replace this image.
    const QIcon full(fallbackPath(QStringLiteral("MenuBarIcon")));
    if (!paused)
        return full;
    QIcon dimmed;
    // The opacity is painted into the pixels, so the paused icon consists of these fixed sizes.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QPixmap source = full.pixmap(QSize(size, size));
        QPixmap faded(source.size());
        // Must be set before painting. source.size() counts device pixels but drawPixmap works in
        // logical ones, so with equal ratios the copy covers the whole target.
        faded.setDevicePixelRatio(source.devicePixelRatio());
        // A new pixmap has undefined content, which would show through the translucent copy.
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(pausedOpacity);
        painter.drawPixmap(0, 0, source);
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        dimmed.addPixmap(faded);
    }
    return dimmed;
}

QIcon SymbolIcons::applicationIcon()
{
    // An icon of this name in the desktop's theme comes first; the bundled drawing is used when
    // there is none.
    return QIcon::fromTheme(QStringLiteral("com.tessmark.Quorvel"),
                            QIcon(fallbackPath(QStringLiteral("QuorvelAppIcon"))));
}

} // namespace quorvel
