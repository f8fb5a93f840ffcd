/*
 * Draws a file card as three lines of text at baselines worked out from font metrics, and tells
 * the list how tall that card is. Painting and sizing take their fonts from one cached set,
 * rebuilt when the list's font changes. The height sum and the baselines in paint() step through
 * the same metrics and spacings, so a change to one needs the same change in the other.
 */
#include "ui/IndexedFileCardDelegate.h"

#include "ui/IndexedFileListModel.h"
#include "ui/LibraryTexts.h"

#include <QPainter>

namespace quorvel {

namespace {

int firstLineHeight(const CardFonts& fonts)
{
    // The first line mixes three fonts, so the tallest of them decides its height.
    return std::max({QFontMetrics(fonts.name).height(), QFontMetrics(fonts.badge).height(),
                     QFontMetrics(fonts.detailMedium).height()});
}

int firstLineAscent(const CardFonts& fonts)
{
    // Texts on the first line share one baseline, placed by the largest ascent: with 12, 10 and 11
    // it lies 12 below the content's top.
    return std::max({QFontMetrics(fonts.name).ascent(), QFontMetrics(fonts.badge).ascent(),
                     QFontMetrics(fonts.detailMedium).ascent()});
}

} // namespace

const CardFonts& IndexedFileCardDelegate::fonts(const QFont& base) const
{
    // The flag forces the first build even if the base font equals a default-constructed QFont.
    // The returned reference points into the cache, so a later call with another font changes what
    // it refers to.
    if (!m_hasFonts || m_base != base) {
        m_base = base;
        m_fonts = CardFonts::from(base);
        m_hasFonts = true;
    }
    return m_fonts;
}

int IndexedFileCardDelegate::cardHeight(const CardFonts& fonts)
{
    // Three lines, the two gaps between them, and an inset above and below.
    return 2 * CardPainter::cardInset + firstLineHeight(fonts) + CardPainter::columnSpacing +
           QFontMetrics(fonts.monospaced).height() + CardPainter::columnSpacing + QFontMetrics(fonts.detail).height();
}

QSize IndexedFileCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), cardHeight(fonts(option.font)) + CardPainter::cardSpacing};
}

void IndexedFileCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const auto* model = qobject_cast<const IndexedFileListModel*>(index.model());
    // Leaving before save() keeps the painter's save and restore calls paired.
    if (!model)
        return;
    const IndexedDownloadFile& file = model->file(index.row());
    const CardFonts& font = fonts(option.font);
    const Theme theme = Theme::from(option.palette);
    painter->save();
    CardPainter card(*painter, theme);
    const QRect content = card.drawCard(option);

    // Presence, name, and the category at the end.
    int baseline = content.top() + firstLineAscent(font);
    int x = content.left();
    x += card.symbolText(
        x, baseline, file.isPresent ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("questionmark.circle"),
        file.isPresent ? theme.running : theme.secondary, LibraryTexts::presenceText(file), font.badge);
    x += 8;
    const QString category = displayName(file.fileCategory);
    // QRect::right() is left + width - 1, hence the + 1: for a left of 10, a width of 100 and a
    // category 30 wide, this gives 109 + 1 - 30 = 80.
    const int categoryX = content.right() + 1 - CardPainter::symbolTextWidth(category, font.detailMedium);
    card.symbolText(categoryX, baseline, systemImage(file.fileCategory), theme.secondary, category, font.detailMedium);
    // Drawn last because the name gets only what lies between the presence text and the category,
    // less a gap of 8.
    card.text(x, baseline, categoryX - 8 - x, file.fileName, font.name, theme.primary);

    // The path inside the Downloads folder.
    baseline =
        content.top() + firstLineHeight(font) + CardPainter::columnSpacing + QFontMetrics(font.monospaced).ascent();
    card.text(content.left(), baseline, content.width(), file.relativePath, font.monospaced, theme.secondary);

    // Size and modification date, when known.
    baseline +=
        QFontMetrics(font.monospaced).descent() + CardPainter::columnSpacing + QFontMetrics(font.detail).ascent();
    x = content.left();
    const QFontMetrics detail(font.detail);
    // Without a size x stays at the left edge, so the date moves into its place.
    if (const auto size = LibraryTexts::sizeText(file.size)) {
        card.text(x, baseline, content.right() - x, *size, font.detail, theme.tertiary, Qt::ElideRight);
        x += detail.horizontalAdvance(*size) + 12;
    }
    if (file.modificationDate) {
        const QString modified = tr("修改于 %1").arg(LibraryTexts::dateTimeText(*file.modificationDate));
        card.text(x, baseline, content.right() - x, modified, font.detail, theme.tertiary, Qt::ElideRight);
    }
    painter->restore();
}

} // namespace quorvel
