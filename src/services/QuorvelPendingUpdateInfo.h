#pragma once

#include <QString>

namespace quorvel {

// A found update that is not installed yet: the version shown to the user and the build it is
// ordered by.
struct QuorvelPendingUpdateInfo
{
    QString displayVersion;
    QString build;

    friend bool operator==(const QuorvelPendingUpdateInfo&, const QuorvelPendingUpdateInfo&) = default;
};

} // namespace quorvel
