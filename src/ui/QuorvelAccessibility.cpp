/*
 * Tells Qt's accessibility layer how to present the application's own widgets. A factory
 * registered once looks at each object Qt asks about and picks an interface: one for rows of
 * today's list, one for accessible elements, one for widgets marked as decoration. The interfaces
 * keep no state of their own and ask the widget on every call, so readers get its current values.
 */
#include "ui/QuorvelAccessibility.h"

#include "ui/AccessibleElement.h"
#include "ui/TodayFileRow.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quorvel {

namespace {

// Dynamic property shared by markDecorative() and isDecorative(). A widget without it yields an
// invalid QVariant, which toBool() turns into false.
const char* const decorativeProperty = "quorvelDecorative";

// Nothing to read: no name, no children, reported invisible so readers skip it.
class DecorativeInterface : public QAccessibleWidget
{
public:
    explicit DecorativeInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    [[nodiscard]] QString text(QAccessible::Text) const override { return {}; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    [[nodiscard]] QStringList actionNames() const override { return {}; }
};

// Presents an AccessibleElement, either with its child widgets or, when it combines them, as a
// single item. The four child queries have to agree: if childAt() still answered while
// childCount() said 0, a reader could reach a child by position that the tree does not contain.
class ElementInterface : public QAccessibleWidget
{
public:
    explicit ElementInterface(AccessibleElement* element) : QAccessibleWidget(element, element->accessibleRole()) {}

    [[nodiscard]] int childCount() const override { return combines() ? 0 : QAccessibleWidget::childCount(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        return combines() ? nullptr : QAccessibleWidget::child(index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        return combines() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        return combines() ? nullptr : QAccessibleWidget::childAt(x, y);
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (element()->isCheckable()) {
            state.checkable = true;
            state.checked = element()->isChecked();
        }
        return state;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names;
        // A pressable element offers one action first, toggle if it is checkable and press if not;
        // the base class adds its own, such as setting focus.
        if (element()->isPressable())
            names.append(element()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // Either name leads to press(), so a checkable element also answers to a plain press.
        if (name == pressAction() || name == toggleAction())
            element()->press();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    [[nodiscard]] AccessibleElement* element() const { return static_cast<AccessibleElement*>(widget()); }
    [[nodiscard]] bool combines() const { return element()->combinesChildren(); }
};

// One row of today's list: read as one element with its own named actions.
class TodayFileRowInterface : public QAccessibleWidget
{
public:
    explicit TodayFileRowInterface(TodayFileRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The row supplies the names and receives them back unchanged in doAction(), so both sides
    // must use the same strings. The base class's actions are left out here, unlike in
    // ElementInterface.
    [[nodiscard]] QStringList actionNames() const override { return row()->accessibleActionNames(); }
    void doAction(const QString& name) override { row()->triggerAccessibleAction(name); }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] TodayFileRow* row() const { return static_cast<TodayFileRow*>(widget()); }
};

// The class name is ignored and the object's type decides. Rows and elements are tested first, so
// they keep their own interface even when marked decorative. Returning null leaves the widget to
// Qt's other factories, and Qt takes ownership of an interface that is returned.
QAccessibleInterface* interfaceFor(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* row = qobject_cast<TodayFileRow*>(object))
        return new TodayFileRowInterface(row);
    if (auto* element = qobject_cast<AccessibleElement*>(object))
        return new ElementInterface(element);
    auto* widget = static_cast<QWidget*>(object);
    if (QuorvelAccessibility::isDecorative(widget))
        return new DecorativeInterface(widget);
    return nullptr;
}

} // namespace

void QuorvelAccessibility::install()
{
    // The static's initialiser runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    static_cast<void>(installed);
}

void QuorvelAccessibility::markDecorative(QWidget* widget)
{
    // Makes marking work without an earlier install(). Mark a widget before its interface is first
    // requested, because Qt caches the interface per object and the property is read only when one
    // is created.
    install();
    widget->setProperty(decorativeProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAccessibleName({});
}

bool QuorvelAccessibility::isDecorative(const QWidget* widget)
{
    return widget->property(decorativeProperty).toBool();
}

} // namespace quorvel
