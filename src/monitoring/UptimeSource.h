#pragma once

#include <functional>

namespace quorvel {

// System uptime in seconds (CLOCK_MONOTONIC), injectable so tests can step it instead of sleeping.
using UptimeSource = std::function<double()>;

[[nodiscard]] UptimeSource systemUptimeSource();

} // namespace quorvel
