/*
 * Shows plain text in a font and colour that follow the theme. The tone and weight setters and the
 * palette, font and parent events all run applyStyle, which gives the label its own palette and
 * font; m_applying keeps the events this causes from starting it again. With an elide mode set,
 * paintEvent draws the text itself instead of leaving it to QLabel.
 */
#include "ui/ThemedLabel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace quorvel {

ThemedLabel::ThemedLabel(const QString& text, Typography::Style style, Theme::Tone tone, QWidget* parent)
    : QLabel(text, parent), m_style(style), m_tone(tone)
{
    // Keeps QLabel from detecting rich text, so a file name that contains markup is shown as
    // written.
    setTextFormat(Qt::PlainText);
    applyStyle();
}

void ThemedLabel::setTone(Theme::Tone tone)
{
    m_tone = tone;
    applyStyle();
}

void ThemedLabel::setSemibold(bool semibold)
{
    m_semibold = semibold;
    applyStyle();
}

void ThemedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    setWordWrap(false);
    // With Ignored the layout disregards the text's width, so a long text is shortened instead of
    // widening the row.
    setSizePolicy(mode == Qt::ElideNone ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
    update();
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    if (m_elideMode == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    // Elided anew at each paint for the current width, so a resize needs no extra handling.
    painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), m_elideMode, area.width()));
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::ParentChange:
        if (!m_applying)
            applyStyle();
        break;
    default:
        break;
    }
}

void ThemedLabel::restyleAll(QWidget* root)
{
    // The search covers all levels below root but not root itself.
    for (ThemedLabel* label : root->findChildren<ThemedLabel*>())
        label->applyStyle();
}

void ThemedLabel::applyStyle()
{
    m_applying = true;
    QPalette colours = palette();
    const Theme theme = Theme::from(colours);
    // This sets the role for every colour group, so the disabled colour must be set after it.
    // Theme::from does not read WindowText, so the colour set here does not feed into the next
    // run.
    colours.setColor(QPalette::WindowText, theme.color(m_tone));
    // A label of a disabled row fades with it.
    colours.setColor(QPalette::Disabled, QPalette::WindowText, theme.tertiary);
    setPalette(colours);
    // The style is derived from the desktop's font, so a larger desktop font grows it too.
    QFont styled = Typography::font(m_style, QApplication::font());
    if (m_semibold)
        styled = Typography::semibold(styled);
    setFont(styled);
    m_applying = false;
}

} // namespace quorvel
