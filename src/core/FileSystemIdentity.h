#pragma once

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace quorvel {
class VolumeUuidPass;
}

namespace quorvel::FileSystemIdentity {

// "v2:" + lower-case volume UUID + ":" + inode of the path's own entry (a final link is not
// followed). None on any doubt, including the entry being replaced while it was identified.
[[nodiscard]] std::optional<QString> identifier(const QString& path, bool requireDirectory, bool allowSymbolicLink);

// The same for the entry `name` in `folder` whose attributes `info` holds, read without following a
// final link and with at least VolumeIdentity::statxFields.
// With a pass, the volume is looked up as that pass remembers it.
[[nodiscard]] std::optional<QString> identifierOf(int folder, const char* name, const struct statx& info,
                                                  VolumeUuidPass* pass = nullptr);

// "v2:" + lower-case volume UUID + ":": what every identity on that volume starts with.
[[nodiscard]] QString volumePrefix(const QString& volumeUuid);

struct Components
{
    bool isLegacy = false;
    quint64 inode = 0;
};

// Parses the current form or the legacy "device:inode" form of earlier versions.
[[nodiscard]] std::optional<Components> components(QStringView text);

// Equal texts match; a stored legacy identity also matches a current one with the same inode.
[[nodiscard]] bool matches(QStringView stored, QStringView current);

} // namespace quorvel::FileSystemIdentity
