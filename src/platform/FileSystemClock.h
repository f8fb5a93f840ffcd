#pragma once

#include <QString>

namespace quorvel::FileSystemClock {

// Whether the file system holding `path` is a local one, whose file times the kernel stamps from
// this machine's clock. A network file system takes them from its server's clock, which may run
// behind ours; an unknown kind counts as not local.
[[nodiscard]] bool stampsWithThisMachinesClock(const QString& path);

} // namespace quorvel::FileSystemClock
