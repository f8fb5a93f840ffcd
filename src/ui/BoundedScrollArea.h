#pragma once

#include <QScrollArea>

namespace quorvel {

// A vertical scroll area as tall as its content up to a limit, scrolling beyond it. It follows
// its content's layout as rows come and go.
class BoundedScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    BoundedScrollArea(int maximumContentHeight, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_maximumContentHeight;
};

} // namespace quorvel
