#include "platform/WriteLeaseProbe.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>

namespace quorvel {

namespace {

// Another process opening the file while we hold the lease makes the kernel send SIGIO to the
// holder, whose default action ends the process. The lease is held only for two system calls, but
// the window exists, so SIGIO is ignored unless the program already decided what it does.
void ignoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current = {};
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            ::sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGIO, &ignore, nullptr);
        }
    });
}

} // namespace

WriteLeaseProbe::Result WriteLeaseProbe::probe(int descriptor)
{
    ignoreLeaseBreakSignal();
    if (::fcntl(descriptor, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        return Result::notOpenElsewhere;
    }
    // EAGAIN: a conflicting open. EINVAL (leases disabled, no lease support, not a regular file),
    // EACCES/EPERM (not the owner and no CAP_LEASE) and anything else say nothing about openers.
    return errno == EAGAIN || errno == EBUSY ? Result::openElsewhere : Result::unsupported;
}

} // namespace quorvel
