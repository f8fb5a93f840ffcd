#pragma once

#include <QWidget>

namespace quorvel {

// A one-pixel horizontal rule in the theme's separator colour, optionally inset on the left.
class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(int leadingInset = 0, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {m_leadingInset + 1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_leadingInset;
};

} // namespace quorvel
