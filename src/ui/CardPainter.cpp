/*
 * Supplies the fonts and drawing steps for the cards of a list. A caller gets the content area
 * from drawCard(), then places symbols and texts in it by x and baseline. Runs can be measured
 * with symbolTextWidth() before they are drawn with symbolText(). The painter and the theme are
 * held by reference, so both must outlive the CardPainter.
 */
#include "ui/CardPainter.h"

#include "ui/SymbolIcons.h"
#include "ui/Typography.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyleOptionViewItem>

namespace quorvel {

namespace {

QPixmap cachedSymbol(const QString& symbol, int size, const QColor& color, qreal ratio)
{
    // The key names everything that changes the picture. Without the colour, a switch of theme
    // would bring back symbols in the old tint; without the ratio, a denser screen would get a
    // blurred one.
    const QString key = QStringLiteral("quorvel.card|") + symbol + u'|' + QString::number(size) + u'|' +
                        QString::number(color.rgba(), 16) + u'|' + QString::number(ratio);
    QPixmap drawn;
    // The cache is shared by the whole application and limited in size, so an earlier picture may
    // have been dropped and is then simply made again.
    if (QPixmapCache::find(key, &drawn))
        return drawn;
    drawn = SymbolIcons::tinted(symbol, size, color, ratio);
    QPixmapCache::insert(key, drawn);
    return drawn;
}

QFont smallest(const QFont& caption, QFont::Weight weight)
{
    QFont font = caption;
    // Scales the caption by its size in points: 10 points become 9.2.
    font.setPointSizeF(caption.pointSizeF() * 0.92);
    font.setWeight(weight);
    return font;
}

} // namespace

CardFonts CardFonts::from(const QFont& base)
{
    CardFonts fonts;
    fonts.name = Typography::semibold(Typography::font(Typography::Style::subheadline, base));
    fonts.caption = Typography::font(Typography::Style::caption, base);
    fonts.badge = Typography::semibold(fonts.caption);
    fonts.monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonts.monospaced.setPointSizeF(fonts.caption.pointSizeF() * 0.95);
    fonts.detailMedium = smallest(fonts.caption, QFont::Medium);
    fonts.detail = smallest(fonts.caption, QFont::Normal);
    return fonts;
}

CardPainter::CardPainter(QPainter& painter, const Theme& theme) : m_painter(painter), m_theme(theme)
{
    m_painter.setRenderHint(QPainter::Antialiasing);
}

QRect CardPainter::drawCard(const QStyleOptionViewItem& row)
{
    // Inset at the sides of the list, the gap to the next card below.
    const QRect frame = row.rect.adjusted(listInset, 0, -listInset, -cardSpacing);
    QColor fill = m_theme.secondary;
    fill.setAlphaF(row.state.testFlag(QStyle::State_MouseOver) ? 0.11f : 0.065f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(frame), 10, 10);
    m_painter.fillPath(shape, fill);
    // With the insets above, a row of 400 by 100 gives a card of 372 by 90 and a content area of
    // 348 by 66.
    return frame.adjusted(cardInset, cardInset, -cardInset, -cardInset);
}

int CardPainter::symbolSize(const QFont& font)
{
    return QFontMetrics(font).ascent() + 1;
}

int CardPainter::symbolTextWidth(const QString& text, const QFont& font)
{
    return symbolSize(font) + symbolGap + QFontMetrics(font).horizontalAdvance(text);
}

void CardPainter::symbol(int x, int baseline, const QString& name, const QColor& color, const QFont& font)
{
    const int size = symbolSize(font);
    const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = cachedSymbol(name, size, color, ratio);
    // Centred on the text's capitals, which is where the eye expects it beside the words.
    const int top = baseline - QFontMetrics(font).capHeight() / 2 - size / 2;
    // For a baseline at 100, capitals 10 high and a symbol of 14, the top is 100 - 5 - 7 = 88. The
    // symbol then spans 88 to 102, around the capitals' middle at 95.
    m_painter.drawPixmap(QRect(x, top, size, size), picture);
}

int CardPainter::symbolText(int x, int baseline, const QString& name, const QColor& color, const QString& words,
                            const QFont& font)
{
    symbol(x, baseline, name, color, font);
    const int textX = x + symbolSize(font) + symbolGap;
    m_painter.setFont(font);
    m_painter.setPen(color);
    m_painter.drawText(QPoint(textX, baseline), words);
    // Adds up to the same width as symbolTextWidth(): symbol, gap and words. The two must change
    // together, or measured runs no longer fit what is drawn.
    return textX + QFontMetrics(font).horizontalAdvance(words) - x;
}

void CardPainter::text(int x, int baseline, int width, const QString& words, const QFont& font, const QColor& color,
                       Qt::TextElideMode mode)
{
    // A column with no room left draws nothing, and the painter keeps its font and pen.
    if (width <= 0)
        return;
    m_painter.setFont(font);
    m_painter.setPen(color);
    m_painter.drawText(QPoint(x, baseline), QFontMetrics(font).elidedText(words, mode, width));
}

} // namespace quorvel
