#pragma once

#include <QToolButton>

class QMenu;

namespace quorvel {

// A borderless button that opens a menu, labelled with a text and a symbol in the text's colour.
class FilterMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit FilterMenuButton(QWidget* parent = nullptr);

    void setLabel(const QString& text, const QString& symbol);
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    [[nodiscard]] QMenu* entries() const { return m_menu; }

protected:
    void changeEvent(QEvent* event) override;
    // Drawn without the style's menu arrow: the label says what is chosen, and the row is narrow.
    void paintEvent(QPaintEvent* event) override;

private:
    void applySymbol();

    QMenu* m_menu;
    QString m_symbol;
};

} // namespace quorvel
