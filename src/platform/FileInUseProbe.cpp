/*
 * Tests one descriptor in order, from the plainest answer to the subtlest: can it be opened, can
 * it be locked, does the lease probe find another opener. The first obstacle decides the verdict.
 */
#include "platform/FileInUseProbe.h"

#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/WriteLeaseProbe.h"

#include <fcntl.h>
#include <sys/file.h>

namespace quorvel {

FileInUseProbe::Result FileInUseProbe::probe(const QString& path)
{
    const UniqueFd descriptor(
        ::open(PosixPath::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor)
        return {Verdict::cannotOpen, true};
    if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return {Verdict::lockedElsewhere, true};

    // Holding the lock already rules out a foreign flock, so the lease can only change this to
    // openElsewhere.
    Result result{Verdict::notInUse, true};
    switch (WriteLeaseProbe::probe(descriptor.get())) {
    case WriteLeaseProbe::Result::notOpenElsewhere:
        break;
    case WriteLeaseProbe::Result::openElsewhere:
        result.verdict = Verdict::openElsewhere;
        break;
    case WriteLeaseProbe::Result::unsupported:
        // The verdict stays notInUse, so callers must read this flag with it.
        result.couldTellOpenDescriptors = false;
        break;
    }
    ::flock(descriptor.get(), LOCK_UN);
    return result;
}

} // namespace quorvel
