#pragma once

#include <QProcessEnvironment>

namespace quorvel {

// Whether a window can be shown: a Wayland socket that exists, or an X display. A local X
// display (":N") needs its socket; a remote one (over ssh, "host:N") is taken on trust. Checked
// before the GUI application is made, because that ends the process when it finds no display.
class DisplayAvailability
{
public:
    [[nodiscard]] static bool hasDisplay(const QProcessEnvironment& environment);
};

} // namespace quorvel
