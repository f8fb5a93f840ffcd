#pragma once

#include "platform/UniqueFd.h"

namespace quorvel {

// Tells whether the process's mount table changed: the kernel flags an open mountinfo file after
// every mount, unmount or remount in the mount namespace.
class MountTableWatch
{
public:
    MountTableWatch();

    // True when the table changed since the previous call (or since construction), and whenever
    // the table cannot be watched, so a caller never trusts what it cannot check.
    [[nodiscard]] bool changedSinceLastCheck();

private:
    UniqueFd m_table;
};

} // namespace quorvel
