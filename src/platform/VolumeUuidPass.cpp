#include "platform/VolumeUuidPass.h"

#include "platform/VolumeIdentity.h"

#include <sys/sysmacros.h>

namespace quorvel {

std::optional<QString> VolumeUuidPass::volumeUuidAt(int folder, const char* name, const struct statx& info)
{
    // Without a mount ID the device alone could stand for several mounts: no shortcut then.
    if (!(info.stx_mask & STATX_MNT_ID) || !(info.stx_mask & STATX_INO))
        return VolumeIdentity::volumeUuidAt(folder, name, info);
    const std::pair<quint64, quint64> key(info.stx_mnt_id, quint64(makedev(info.stx_dev_major, info.stx_dev_minor)));
    if (const auto known = m_known.constFind(key); known != m_known.cend())
        return *known;
    std::optional<QString> uuid = VolumeIdentity::volumeUuidAt(folder, name, info);
    if (uuid)
        m_known.insert(key, *uuid);
    return uuid;
}

} // namespace quorvel
