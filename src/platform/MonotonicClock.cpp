/*
 * Joins the two parts of CLOCK_MONOTONIC, which setting the wall clock does not move, into one
 * duration.
 */
#include "platform/MonotonicClock.h"

#include <time.h>

namespace quorvel {

Uptime monotonicUptime()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace quorvel
