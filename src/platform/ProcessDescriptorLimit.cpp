/*
 * Reads the process's RLIMIT_NOFILE pair and writes it back with the soft value lifted to the hard
 * one, a change that needs no privilege.
 */
#include "platform/ProcessDescriptorLimit.h"

#include <sys/resource.h>

#include <cerrno>

namespace quorvel::ProcessDescriptorLimit {

std::expected<void, int> raiseSoftLimitToHardLimit()
{
    struct ::rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::unexpected(errno);
    // Nothing is left to raise.
    if (limit.rlim_cur == limit.rlim_max)
        return {};
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::unexpected(errno);
    return {};
}

} // namespace quorvel::ProcessDescriptorLimit
