/*
 * Computes the popup's rectangle from its size, its anchor and the available screen area alone.
 */
#include "app/PopupPlacement.h"

#include <algorithm>

namespace quorvel {

namespace {

// The start of a span of `length` near `wanted`, kept inside [first, first + room).
int clampedStart(int wanted, int length, int first, int room)
{
    // std::clamp needs an upper bound no lower than the first; max() ensures it when the span
    // exceeds the room.
    return std::clamp(wanted, first, first + std::max(0, room - length));
}

} // namespace

QRect PopupPlacement::place(QSize size, QRect anchor, QRect available)
{
    const QSize fitted = size.boundedTo(available.size());
    const int wantedX = anchor.center().x() - fitted.width() / 2;
    const bool anchorInUpperHalf = anchor.center().y() < available.center().y();
    // QRect::bottom() is the last row inside: an anchor on rows 0 to 23 puts the popup at 23 + 1 +
    // 4 = 28.
    const int wantedY = anchorInUpperHalf ? anchor.bottom() + 1 + gap : anchor.top() - gap - fitted.height();
    const int x = clampedStart(wantedX, fitted.width(), available.left(), available.width());
    const int y = clampedStart(wantedY, fitted.height(), available.top(), available.height());
    return QRect(QPoint(x, y), fitted);
}

} // namespace quorvel
