#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QWidget;

namespace quorvel::test {

// Reads the views the way an assistive technology does: through QAccessible's tree of
// interfaces, never through the widgets' own getters.
class AccessibilityProbe
{
public:
    explicit AccessibilityProbe(QWidget* root);

    // Every element reachable from the root, depth first, skipping invisible ones and their children.
    [[nodiscard]] QList<QAccessibleInterface*> visibleElements() const;
    // The first visible element with this name; null when there is none.
    [[nodiscard]] QAccessibleInterface* find(const QString& name) const;
    [[nodiscard]] bool hasElement(const QString& name) const { return find(name) != nullptr; }
    // Every visible element's name, in tree order.
    [[nodiscard]] QStringList names() const;

    [[nodiscard]] static QString name(QAccessibleInterface* element);
    [[nodiscard]] static QString hint(QAccessibleInterface* element);
    [[nodiscard]] static QStringList actions(QAccessibleInterface* element);
    // Runs a named action; false when the element does not offer it.
    static bool perform(QAccessibleInterface* element, const QString& action);
    static bool press(QAccessibleInterface* element);

private:
    QWidget* m_root;
};

} // namespace quorvel::test
