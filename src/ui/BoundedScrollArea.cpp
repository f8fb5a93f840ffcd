/*
 * Gives a scroll area the height of its content up to a maximum, by asking the surrounding layout
 * to measure again whenever the content's own layout changes.
 */
#include "ui/BoundedScrollArea.h"

#include <QEvent>
#include <QScrollBar>

namespace quorvel {

BoundedScrollArea::BoundedScrollArea(int maximumContentHeight, QWidget* parent)
    : QScrollArea(parent), m_maximumContentHeight(maximumContentHeight)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With a fixed vertical policy the layout takes sizeHint() as the exact height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BoundedScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    content->installEventFilter(this);
    updateGeometry();
}

QSize BoundedScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    const int contentHeight = content ? content->sizeHint().height() : 0;
    const int width = content ? content->sizeHint().width() : 0;
    // With a limit of 300, content 120 high gives 120, and content 500 high gives 300 and scrolls.
    return {width, std::min(contentHeight, m_maximumContentHeight)};
}

bool BoundedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace quorvel
