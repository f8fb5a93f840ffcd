#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace quorvel {

class SymbolView;
class ThemedLabel;

// What the results area says instead of a list: that nothing matches (with the way back to every
// record when filters hide them), or that the query failed.
class LibraryQueryMessage : public QWidget
{
    Q_OBJECT

public:
    explicit LibraryQueryMessage(QWidget* parent = nullptr);

    // Nothing to list; `onReset`, when given, clears the filters.
    void showEmpty(const QString& symbol, const QString& title, const QString& message, std::function<void()> onReset);
    void showError(const QString& title, const QString& message);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] QPushButton* resetButton() const { return m_reset; }

private:
    SymbolView* m_symbol;
    ThemedLabel* m_title;
    ThemedLabel* m_message;
    QPushButton* m_reset;
    std::function<void()> m_onReset;
};

} // namespace quorvel
