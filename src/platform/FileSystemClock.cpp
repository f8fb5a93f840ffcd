#include "platform/FileSystemClock.h"

#include "platform/PosixPath.h"

#include <sys/statfs.h>

namespace quorvel::FileSystemClock {

bool stampsWithThisMachinesClock(const QString& path)
{
    struct statfs information = {};
    if (::statfs(PosixPath::encode(path).constData(), &information) != 0)
        return false;
    switch (static_cast<unsigned long>(information.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x01021994UL: // tmpfs
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0xF2F52010UL: // f2fs
    case 0x2FC12FC1UL: // zfs
    case 0x794C7630UL: // overlayfs, over one of these
        return true;
    default:
        return false;
    }
}

} // namespace quorvel::FileSystemClock
