#pragma once

#include <QRect>
#include <QSize>

namespace quorvel {

// Where the tray's popup panel goes: centred on its anchor (the tray icon, or the cursor where the
// desktop does not tell where the icon is), below it in the upper half of the screen and above it
// in the lower half, and always inside the screen's available area, shrunk to it when larger.
class PopupPlacement
{
public:
    // Space between the anchor and the popup.
    static constexpr int gap = 4;

    [[nodiscard]] static QRect place(QSize size, QRect anchor, QRect available);
};

} // namespace quorvel
