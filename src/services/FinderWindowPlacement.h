#pragma once

#include <QRectF>

#include <optional>

namespace quorvel {

// Where a file-manager window for today's folder goes on a display: centred on its usable area, at
// most 1000 × 700, clear of the edges. `frame` is in window coordinates: origin at the top-left of the
// primary screen, y growing downwards, all four values whole numbers.
struct FinderWindowPlacement
{
    static constexpr double minimumWidth = 240;
    static constexpr double minimumHeight = 200;
    static constexpr double maximumWidth = 1000;
    static constexpr double maximumHeight = 700;
    static constexpr double marginFraction = 0.08;
    static constexpr double maximumMargin = 48;

    QRectF frame;

    // Both rectangles in screen coordinates with the origin at the primary screen's bottom-left and y
    // growing upwards; `visibleFrame` is the target display's usable area. None for a display too
    // small to hold a window.
    [[nodiscard]] static std::optional<FinderWindowPlacement> centered(const QRectF& visibleFrame,
                                                                       const QRectF& primaryScreenFrame);
    // The same from Qt's screen geometry (origin top-left of the virtual desktop, y downwards).
    [[nodiscard]] static std::optional<FinderWindowPlacement> centeredOnScreen(const QRectF& availableGeometry,
                                                                               const QRectF& primaryGeometry);

    friend bool operator==(const FinderWindowPlacement&, const FinderWindowPlacement&) = default;
};

} // namespace quorvel
