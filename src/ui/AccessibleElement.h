#pragma once

#include <QAccessible>
#include <QWidget>

#include <functional>

namespace quorvel {

// A region that accessibility reads as one element with its own role, name and hint. It either
// combines its children into itself (they are not announced separately) or contains them.
// With a press action it is a button: clicking it, Space or Return, or the accessibility press
// action run the action.
class AccessibleElement : public QWidget
{
    Q_OBJECT

public:
    enum class Children { combine, contain };

    AccessibleElement(QAccessible::Role role, Children children, QWidget* parent = nullptr);

    void setPressAction(std::function<void()> action);
    // Makes the element a switch whose state the function tells.
    void setCheckedState(std::function<bool()> isChecked);

    [[nodiscard]] QAccessible::Role accessibleRole() const { return m_role; }
    [[nodiscard]] bool combinesChildren() const { return m_children == Children::combine; }
    [[nodiscard]] bool isPressable() const { return bool(m_action); }
    [[nodiscard]] bool isCheckable() const { return bool(m_isChecked); }
    [[nodiscard]] bool isChecked() const { return m_isChecked && m_isChecked(); }
    // Runs the press action when the element is enabled.
    void press();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAccessible::Role m_role;
    Children m_children;
    std::function<void()> m_action;
    std::function<bool()> m_isChecked;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace quorvel
