#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x1000U
#endif

namespace quorvel::VolumeIdentity {

// What a statx must ask for to let volumeUuidAt() answer from its attributes.
inline constexpr unsigned int statxFields = STATX_INO | STATX_MNT_ID;

// Lower-case UUID of the volume that holds the path's own entry; a final link is not followed, as
// a link belongs to the volume that holds it. That is the file system's UUID where
// /dev/disk/by-uuid names its device, otherwise derivedVolumeUuid() of its mount, or
// unlistedVolumeUuid() when the mount table does not list the mount (in a chroot). Cached per
// mount. None when the entry is gone or is no longer the one `device` and `inode` describe, or
// when its volume cannot be told: a UUID from partial evidence would differ between processes.
[[nodiscard]] std::optional<QString> volumeUuid(const QString& path, dev_t device, ino_t inode);
// Same, for the entry `name` in the folder behind the descriptor `folder`: reaches entries whose
// path is longer than the system takes.
[[nodiscard]] std::optional<QString> volumeUuidAt(int folder, const char* name, dev_t device, ino_t inode);
// Same, for the entry whose attributes `info` holds, read with statxFields from `name`
// in `folder` without following a final link. A mount seen since the mount table last changed
// answers from the cache without touching the entry again; any other is worked out as above.
[[nodiscard]] std::optional<QString> volumeUuidAt(int folder, const char* name, const struct statx& info);
// Same, for the entry the path names now.
[[nodiscard]] std::optional<QString> volumeUuid(const QString& path);

// Name-based UUID of a file system that has no UUID of its own. Only what survives a reboot or a
// remount goes in: device numbers are handed out at mount time (btrfs subvolumes, NFS, ZFS, FUSE,
// containers). `fileSystemId` is the raw f_fsid of statfs.
[[nodiscard]] QString derivedVolumeUuid(QByteArrayView fileSystemType, QByteArrayView mountSource,
                                        QByteArrayView fileSystemId);

// Name-based UUID of a file system whose mount the process cannot see, from what statfs gives on
// any of its entries: the same for every path on it and in every process. None for an all-zero
// f_fsid, which file systems without an ID report.
[[nodiscard]] std::optional<QString> unlistedVolumeUuid(quint64 fileSystemType, QByteArrayView fileSystemId);

} // namespace quorvel::VolumeIdentity
