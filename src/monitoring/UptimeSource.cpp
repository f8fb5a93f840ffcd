/*
 * Wraps the monotonic clock in a callable that returns fractional seconds.
 */
#include "monitoring/UptimeSource.h"

#include "platform/MonotonicClock.h"

namespace quorvel {

UptimeSource systemUptimeSource()
{
    return [] { return std::chrono::duration<double>(monotonicUptime()).count(); };
}

} // namespace quorvel
