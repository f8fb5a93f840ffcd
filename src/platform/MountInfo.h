#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <expected>

namespace quorvel {

// What a line of the mount table says about the mounted file system.
struct MountInfoEntry
{
    QByteArray fileSystemType;
    QByteArray source;
};

// Why the table gave no entry: a process in a chroot sees only the mounts below its root.
enum class MountInfoMiss {
    notListed,
    notUnderstood,
};

// Reading /proc/self/mountinfo ("id parent major:minor root mount-point options [optional…] - type source …").
namespace MountInfo {

// The entry of the mount with this ID (the first field).
[[nodiscard]] std::expected<MountInfoEntry, MountInfoMiss> entryForMount(QByteArrayView table, quint64 mountId);
// The first entry whose "major:minor" (the third field) names the device.
[[nodiscard]] std::expected<MountInfoEntry, MountInfoMiss> entryForDevice(QByteArrayView table, dev_t device);
// The calling process's table; empty when it cannot be read.
[[nodiscard]] QByteArray read();

} // namespace MountInfo
} // namespace quorvel
