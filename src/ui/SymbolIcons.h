#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace quorvel {

// The symbols the views name, each mapped to a freedesktop icon of the user's theme with a
// drawing of our own as fallback, plus the status and application icons.
class SymbolIcons
{
public:
    // The opacity of the status image while organisation is paused.
    static constexpr double pausedOpacity = 0.55;

    // Every symbol name the views use.
    [[nodiscard]] static QStringList names();
    // The freedesktop icon name for a symbol; empty for an unknown symbol.
    [[nodiscard]] static QString themeName(const QString& symbol);
    // The bundled drawing's resource path.
    [[nodiscard]] static QString fallbackPath(const QString& symbol);

    [[nodiscard]] static QIcon icon(const QString& symbol);
    // The symbol as a one-colour picture of `size` device-independent pixels.
    [[nodiscard]] static QPixmap tinted(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio);
    // An icon whose every size is drawn in `color` (for buttons).
    [[nodiscard]] static QIcon tintedIcon(const QString& symbol, const QColor& color);

    // The tray icon: drawn in its own colours, at 55 % opacity while paused.
    [[nodiscard]] static QIcon statusIcon(bool paused);
    [[nodiscard]] static QIcon applicationIcon();
};

} // namespace quorvel
