/*
 * Fills the table of timer functions with lambdas over a Linux timerfd. They hold no state: the
 * caller passes in the descriptor that create returned, and errors come back as errno values. A
 * clock set surfaces through consume, because armAt asks the kernel to cancel the timer then.
 */
#include "platform/RealtimeTimerCalls.h"

#include <sys/timerfd.h>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace quorvel {

namespace {

itimerspec oneShotAt(RealtimeInstant moment)
{
    using namespace std::chrono;
    // An all-zero value would disarm the timer instead: a moment at or before the epoch is long
    // past, so the first nanosecond after it expires just as promptly.
    const nanoseconds sinceEpoch = std::max(moment.time_since_epoch(), nanoseconds(1));
    // Splits the count into whole seconds and a remainder: 1,500,000,000 ns gives tv_sec 1 and
    // tv_nsec 500,000,000.
    const seconds wholeSeconds = floor<seconds>(sinceEpoch);
    itimerspec value{};
    value.it_value.tv_sec = static_cast<time_t>(wholeSeconds.count());
    value.it_value.tv_nsec = static_cast<long>((sinceEpoch - wholeSeconds).count());
    return value;
}

} // namespace

RealtimeTimerCalls liveRealtimeTimerCalls()
{
    RealtimeTimerCalls calls;
    calls.create = []() -> std::expected<UniqueFd, int> {
        UniqueFd descriptor(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
        if (!descriptor)
            return std::unexpected(errno);
        return descriptor;
    };
    calls.armAt = [](int descriptor, RealtimeInstant moment) {
        const itimerspec value = oneShotAt(moment);
        // With the cancel flag, a clock set makes the next read fail with ECANCELED; the kernel
        // honours it only together with TFD_TIMER_ABSTIME.
        if (::timerfd_settime(descriptor, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &value, nullptr) != 0)
            return errno;
        return 0;
    };
    calls.disarm = [](int descriptor) {
        // An all-zero it_value is how timerfd_settime is told to stop.
        const itimerspec stopped{};
        if (::timerfd_settime(descriptor, 0, &stopped, nullptr) != 0)
            return errno;
        return 0;
    };
    calls.consume = [](int descriptor) {
        std::uint64_t expirations = 0;
        const ssize_t length = ::read(descriptor, &expirations, sizeof expirations);
        if (length == static_cast<ssize_t>(sizeof expirations))
            return 0;
        // A short read sets no errno, so EIO stands in for it.
        return length < 0 ? errno : EIO;
    };
    calls.now = [] { return RealtimeInstant(std::chrono::system_clock::now().time_since_epoch()); };
    return calls;
}

} // namespace quorvel
