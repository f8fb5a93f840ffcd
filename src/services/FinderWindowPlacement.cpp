#include "services/FinderWindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

std::optional<FinderWindowPlacement> FinderWindowPlacement::centered(const QRectF& visibleFrame,
                                                                     const QRectF& primaryScreenFrame)
{
    const double width = visibleFrame.width();
    const double height = visibleFrame.height();
    if (width < minimumWidth || height < minimumHeight)
        return std::nullopt;
    const double horizontalMargin = std::min(width * marginFraction, maximumMargin);
    const double verticalMargin = std::min(height * marginFraction, maximumMargin);
    const double windowWidth = std::min(width - 2 * horizontalMargin, maximumWidth);
    const double windowHeight = std::min(height - 2 * verticalMargin, maximumHeight);
    if (windowWidth <= 0 || windowHeight <= 0)
        return std::nullopt;

    // Screen coordinates grow upwards from the primary screen's bottom; window coordinates grow
    // downwards from its top.
    const double left = visibleFrame.center().x() - windowWidth / 2;
    const double primaryTop = primaryScreenFrame.y() + primaryScreenFrame.height();
    const double top = primaryTop - (visibleFrame.center().y() + windowHeight / 2);
    // std::round rounds halves away from zero.
    return FinderWindowPlacement{
        QRectF(std::round(left), std::round(top), std::round(windowWidth), std::round(windowHeight))};
}

std::optional<FinderWindowPlacement> FinderWindowPlacement::centeredOnScreen(const QRectF& availableGeometry,
                                                                             const QRectF& primaryGeometry)
{
    // Mirror both rectangles about the primary screen's bottom edge, with that edge as y = 0.
    const double bottom = primaryGeometry.y() + primaryGeometry.height();
    const auto flipped = [bottom](const QRectF& rect) {
        return QRectF(rect.x(), bottom - (rect.y() + rect.height()), rect.width(), rect.height());
    };
    return centered(flipped(availableGeometry), flipped(primaryGeometry));
}

} // namespace quorvel
