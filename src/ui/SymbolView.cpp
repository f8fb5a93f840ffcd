/*
 * Paints one symbol, or a picture set in its place, centred in the widget. The setters store state
 * and then call update when the look changes or updateGeometry when the frame does, so that the
 * layout asks sizeHint again. The colour is worked out from the palette at each paint, so there is
 * no cached pixmap to refresh.
 */
#include "ui/SymbolView.h"

#include "ui/QuorvelAccessibility.h"
#include "ui/SymbolIcons.h"

#include <QPainter>

namespace quorvel {

SymbolView::SymbolView(const QString& symbol, int symbolSize, Theme::Tone tone, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_tone(tone), m_frame(symbolSize, symbolSize)
{
    QuorvelAccessibility::markDecorative(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol, Theme::Tone tone)
{
    if (symbol == m_symbol && tone == m_tone)
        return;
    m_symbol = symbol;
    m_tone = tone;
    update();
}

void SymbolView::setFrameSize(int width, int height)
{
    m_frame = QSize(width, height);
    updateGeometry();
}

void SymbolView::setCircleDiameter(int diameter)
{
    m_circleDiameter = diameter;
    // The frame only grows: 22 by 16 with a diameter of 20 becomes 22 by 20. A later setFrameSize
    // replaces the result, so a frame set after the circle must be large enough for it.
    m_frame = m_frame.expandedTo(QSize(diameter, diameter));
    updateGeometry();
}

void SymbolView::setPicture(const QIcon& picture)
{
    m_picture = picture;
    update();
}

QSize SymbolView::sizeHint() const
{
    return m_frame;
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::from(palette());
    // A disabled view ignores its tone, and the circle below fades with the symbol.
    const QColor color = isEnabled() ? theme.color(m_tone) : theme.tertiary;
    if (m_circleDiameter > 0) {
        QColor fill = color;
        fill.setAlphaF(theme.isDark ? 0.24f : 0.15f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        QRect circle(0, 0, m_circleDiameter, m_circleDiameter);
        circle.moveCenter(rect().center());
        painter.drawEllipse(circle);
    }
    QRect target(0, 0, m_symbolSize, m_symbolSize);
    target.moveCenter(rect().center());
    // Both branches render at the screen's pixel ratio, so the symbol stays sharp: size 15 at
    // ratio 2 asks for 30 device pixels, drawn into a 15-pixel square. A picture ignores the tone.
    const QPixmap pixmap = m_picture.isNull() ? SymbolIcons::tinted(m_symbol, m_symbolSize, color, devicePixelRatioF())
                                              : m_picture.pixmap(target.size(), devicePixelRatioF());
    painter.drawPixmap(target, pixmap);
}

} // namespace quorvel
