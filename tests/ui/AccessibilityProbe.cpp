/*
 * Walks the accessibility tree below a widget to list, look up and operate its elements. find and
 * names walk it afresh on each call, so they see the views as they are at that moment. perform
 * runs an action by name and, for an enabled button, waits for the click; press builds on it.
 */
#include "AccessibilityProbe.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace quorvel::test {

namespace {

// An element is added before its children, which gives find its meaning of "first". A null child
// is skipped, and so is a null root, which yields an empty list.
void collect(QAccessibleInterface* element, QList<QAccessibleInterface*>& found)
{
    if (!element || !element->isValid() || element->state().invisible)
        return;
    found.append(element);
    for (int index = 0; index < element->childCount(); ++index)
        collect(element->child(index), found);
}

} // namespace

AccessibilityProbe::AccessibilityProbe(QWidget* root) : m_root(root)
{
}

// The pointers belong to Qt and become invalid with their objects, so do not keep them while the
// views change.
QList<QAccessibleInterface*> AccessibilityProbe::visibleElements() const
{
    QList<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(m_root), found);
    return found;
}

QAccessibleInterface* AccessibilityProbe::find(const QString& name) const
{
    // The parameter hides the static method of the same name, hence the qualified call.
    for (QAccessibleInterface* element : visibleElements())
        if (AccessibilityProbe::name(element) == name)
            return element;
    return nullptr;
}

QStringList AccessibilityProbe::names() const
{
    QStringList result;
    for (QAccessibleInterface* element : visibleElements())
        if (!name(element).isEmpty())
            result.append(name(element));
    return result;
}

// Null gives an empty text, so a result of find can be passed on unchecked; hint, actions and
// perform accept null too.
QString AccessibilityProbe::name(QAccessibleInterface* element)
{
    return element ? element->text(QAccessible::Name) : QString();
}

QString AccessibilityProbe::hint(QAccessibleInterface* element)
{
    return element ? element->text(QAccessible::Description) : QString();
}

QStringList AccessibilityProbe::actions(QAccessibleInterface* element)
{
    QAccessibleActionInterface* actions = element ? element->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

bool AccessibilityProbe::perform(QAccessibleInterface* element, const QString& action)
{
    QAccessibleActionInterface* actions = element ? element->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    // A push button's press is animated: its click comes when the button is released, 100 ms later.
    auto* button = qobject_cast<QAbstractButton*>(element->object());
    // A disabled button would not emit clicked, so there is nothing to wait for. True then means
    // only that the action was offered.
    if (!button || !button->isEnabled()) {
        actions->doAction(action);
        return true;
    }
    // The spy must exist before the action: a click emitted inside doAction would be missed by
    // wait, which sees only later ones. A click that stays away for five seconds gives false.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    actions->doAction(action);
    return !clicked.isEmpty() || clicked.wait(5000);
}

bool AccessibilityProbe::press(QAccessibleInterface* element)
{
    // Toggling serves elements that offer it instead of a press, such as a check box; after a
    // successful press it is not tried.
    return perform(element, QAccessibleActionInterface::pressAction()) ||
           perform(element, QAccessibleActionInterface::toggleAction());
}

} // namespace quorvel::test
