/*
 * Makes a plain widget pressable, and optionally checkable, through two callbacks that may be
 * empty. Mouse and keyboard both end in press(), which runs the action only while one is set and
 * the widget is enabled. Without an action, their events go on to QWidget. Hover and focus only
 * decide whether the highlight is painted.
 */
#include "ui/AccessibleElement.h"

#include "ui/QuorvelAccessibility.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

AccessibleElement::AccessibleElement(QAccessible::Role role, Children children, QWidget* parent)
    : QWidget(parent), m_role(role), m_children(children)
{
    QuorvelAccessibility::install();
}

void AccessibleElement::setPressAction(std::function<void()> action)
{
    // An empty function turns a button back into a plain region: it then takes no focus and shows
    // the arrow cursor.
    m_action = std::move(action);
    setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AccessibleElement::setCheckedState(std::function<bool()> isChecked)
{
    // The function is asked at each isChecked() call and no copy of the state is kept here.
    m_isChecked = std::move(isChecked);
}

void AccessibleElement::press()
{
    if (m_action && isEnabled())
        m_action();
}

void AccessibleElement::mousePressEvent(QMouseEvent* event)
{
    if (!m_action || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void AccessibleElement::mouseReleaseEvent(QMouseEvent* event)
{
    // Read and cleared by the release of any button, so letting go of the right button while the
    // left is held also cancels the click.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (!m_action || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A click counts only if it ends inside the element, so the user can back out by dragging away
    // before letting go.
    if (wasPressed && rect().contains(event->position().toPoint()))
        press();
}

void AccessibleElement::keyPressEvent(QKeyEvent* event)
{
    // A switch flips with Space only: Return stays the window's default action.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool activates =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Select || (returnKey && !isCheckable());
    if (m_action && activates && event->modifiers() == Qt::NoModifier) {
        press();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AccessibleElement::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void AccessibleElement::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void AccessibleElement::paintEvent(QPaintEvent*)
{
    if (!m_action || !isEnabled() || !(m_hovered || hasFocus()))
        return;
    // A faint highlight shows what a click or Space would act on.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::from(palette());
    QColor fill = theme.primary;
    fill.setAlphaF(0.07f);
    painter.setPen(hasFocus() ? QPen(theme.accent, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The focus line is 1.5 wide and reaches 0.75 to either side of its path. Moving the path in
    // by 1 keeps the line from being cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace quorvel
