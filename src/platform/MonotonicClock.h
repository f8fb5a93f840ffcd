#pragma once

#include <chrono>
#include <functional>

namespace quorvel {

// System uptime from CLOCK_MONOTONIC. Components that measure quiet intervals take an uptime
// source as a std::function so tests can step it instead of sleeping.
using Uptime = std::chrono::nanoseconds;
using UptimeSource = std::function<Uptime()>;

[[nodiscard]] Uptime monotonicUptime();

} // namespace quorvel
