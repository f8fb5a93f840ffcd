/*
 * Draws and animates a two-state switch whose value belongs to its owner. setChecked stores the
 * new value at once and lets m_position catch up between 0 and 1; paintEvent reads only that
 * position, so colour and knob move together. A left click emits toggleRequested with the opposite
 * value and leaves m_checked alone, so nothing moves until the owner answers with setChecked.
 */
#include "ui/QuorvelCompactToggleStyle.h"

#include "ui/QuorvelAccessibility.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {
constexpr int knobDiameter = 12;
} // namespace

QuorvelCompactToggleStyle::QuorvelCompactToggleStyle(QWidget* parent) : QWidget(parent)
{
    QuorvelAccessibility::markDecorative(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

void QuorvelCompactToggleStyle::setChecked(bool checked)
{
    // Without this return, a repeated value would restart an animation already on its way there.
    if (checked == m_checked)
        return;
    m_checked = checked;
    m_animation.stop();
    // A hidden switch jumps straight to its end, so it does not appear halfway when shown.
    if (!isVisible()) {
        m_position = checked ? 1.0 : 0.0;
        update();
        return;
    }
    // Starting from the present position avoids a jump on reversal: switched off at 0.4, the knob
    // runs from 0.4 back to 0.
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(checked ? 1.0 : 0.0);
    m_animation.start();
}

void QuorvelCompactToggleStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::from(palette());
    const QRectF capsule = QRectF(0, 0, 30, 16).translated((width() - 30) / 2.0, (height() - 16) / 2.0);

    QColor on(0x0a, 0x84, 0xff);
    on.setAlphaF(0.68f);
    QColor off = theme.secondary;
    off.setAlphaF(0.16f);
    QColor fill = on;
    // Blends each channel, alpha included: at position 0.5 the alpha is 0.16 + 0.52 × 0.5 = 0.42.
    fill.setRgbF(float(off.redF() + (on.redF() - off.redF()) * m_position),
                 float(off.greenF() + (on.greenF() - off.greenF()) * m_position),
                 float(off.blueF() + (on.blueF() - off.blueF()) * m_position),
                 float(off.alphaF() + (on.alphaF() - off.alphaF()) * m_position));
    QColor outline = theme.primary;
    outline.setAlphaF(0.08f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);

    // The travel is 30 - 12 - 4 = 14, so the knob's left edge runs from 2 to 16 and keeps 2 pixels
    // free at either end.
    const qreal travel = capsule.width() - knobDiameter - 4;
    const QRectF knob(capsule.left() + 2 + travel * m_position, capsule.top() + 2, knobDiameter, knobDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(255 * 0.12)));
    painter.drawEllipse(knob.translated(0, 0.6));
    painter.setBrush(QColor(255, 255, 255, int(255 * 0.97)));
    painter.drawEllipse(knob);
}

void QuorvelCompactToggleStyle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void QuorvelCompactToggleStyle::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the button is looked at: releasing another button during a left press also
    // cancels the click.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT toggleRequested(!m_checked);
}

} // namespace quorvel
