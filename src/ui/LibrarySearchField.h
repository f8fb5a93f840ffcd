#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace quorvel {

// The browser's search: a magnifying glass, the text, and a button that clears it while there is
// text. Every edit (and the clearing) is reported; the shown text follows the controller's.
class LibrarySearchField : public QWidget
{
    Q_OBJECT

public:
    explicit LibrarySearchField(std::function<void(const QString&)> onEdit, QWidget* parent = nullptr);

    // Shows the controller's text, leaving the cursor alone when it is what is typed already.
    void showText(const QString& text);
    void setPlaceholder(const QString& placeholder);
    [[nodiscard]] QLineEdit* editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_editor;
    QToolButton* m_clear;
    std::function<void(const QString&)> m_onEdit;
};

} // namespace quorvel
