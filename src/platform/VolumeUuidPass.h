#pragma once

#include <QHash>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <utility>

namespace quorvel {

// The volume UUIDs met during one pass over a folder's entries. The first entry of each mount asks
// VolumeIdentity, which notices a changed mount table; the others of that mount take its answer
// without another look at the table. A new pass asks again, so a remount between passes is seen.
class VolumeUuidPass
{
public:
    // As VolumeIdentity::volumeUuidAt for attributes read with VolumeIdentity::statxFields.
    [[nodiscard]] std::optional<QString> volumeUuidAt(int folder, const char* name, const struct statx& info);

private:
    QHash<std::pair<quint64, quint64>, QString> m_known; // (mount ID, device) → UUID
};

} // namespace quorvel
