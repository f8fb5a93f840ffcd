#pragma once

#include "platform/UniqueFd.h"

#include <chrono>
#include <expected>
#include <functional>

namespace quorvel {

// An instant of the settable wall clock (CLOCK_REALTIME), to the nanosecond.
using RealtimeInstant = std::chrono::sys_time<std::chrono::nanoseconds>;

// The kernel calls behind an absolute wall-clock timer that also notices when the clock is set.
// A table of functions so tests can stand in for a clock set, which no test may cause on a real
// machine.
struct RealtimeTimerCalls
{
    // A non-blocking descriptor that becomes readable when the timer expires or the clock is set.
    std::function<std::expected<UniqueFd, int>()> create;
    // Arms the timer for an absolute instant, cancelled by any set of the clock; 0 or an errno.
    std::function<int(int descriptor, RealtimeInstant moment)> armAt;
    // Stops the timer and forgets an expiry not yet read; 0 or an errno.
    std::function<int(int descriptor)> disarm;
    // Reads what made the descriptor readable: 0 for an expiry, ECANCELED after a clock set, EAGAIN
    // when nothing is pending, another errno on failure.
    std::function<int(int descriptor)> consume;
    std::function<RealtimeInstant()> now;
};

// The calls on a CLOCK_REALTIME timerfd.
[[nodiscard]] RealtimeTimerCalls liveRealtimeTimerCalls();

} // namespace quorvel
