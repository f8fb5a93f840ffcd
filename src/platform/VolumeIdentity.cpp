#include "platform/VolumeIdentity.h"

#include "platform/MountInfo.h"
#include "platform/MountTableWatch.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace quorvel::VolumeIdentity {
namespace {

// Namespace for name-based volume UUIDs of file systems that have no UUID of their own.
const QUuid volumeNamespace(QStringLiteral("{8f0c4a52-7f0e-4d8b-9a3e-3b7d2c1e5a10}"));
// Its own namespace, so that no name of the other kind can give the same UUID.
const QUuid unlistedVolumeNamespace(QStringLiteral("{faa48ab1-ad7d-40fa-9346-4195ebd0dc32}"));

std::optional<QString> uuidFromDiskById(dev_t device)
{
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    const QStringList entries = byUuid.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        struct stat info
        {
        };
        if (::stat(PosixPath::encode(byUuid.filePath(entry)).constData(), &info) != 0)
            continue;
        if (S_ISBLK(info.st_mode) && info.st_rdev == device) {
            const QUuid uuid = QUuid::fromString(entry);
            if (!uuid.isNull() && entry.size() == 36)
                return entry.toLower();
        }
    }
    return std::nullopt;
}

// The mount an entry was reached through and the device it lies on. A mount ID of 0 (never
// assigned) stands for a kernel that does not report one. The device tells apart the subvolumes
// that one btrfs mount can hold.
struct MountedDevice
{
    quint64 mountId = 0;
    dev_t device = 0;

    friend bool operator==(const MountedDevice&, const MountedDevice&) = default;
};

size_t qHash(const MountedDevice& key, size_t seed = 0)
{
    return qHashMulti(seed, key.mountId, quint64(key.device));
}

// Volume UUIDs per mount. The kernel reuses both mount IDs and device numbers after an unmount, so
// every entry is dropped when the mount table changes.
class VolumeUuidCache
{
public:
    struct Lookup
    {
        std::optional<QString> uuid;
        quint64 generation = 0;
    };

    Lookup find(const MountedDevice& key)
    {
        QMutexLocker lock(&m_mutex);
        dropIfMountsChanged();
        const auto found = m_uuids.constFind(key);
        return {found != m_uuids.cend() ? std::optional(*found) : std::nullopt, m_generation};
    }

    // Keeps a UUID worked out since find() returned `generation`, unless the mounts changed meanwhile.
    void insert(const MountedDevice& key, const QString& uuid, quint64 generation)
    {
        QMutexLocker lock(&m_mutex);
        dropIfMountsChanged();
        if (generation == m_generation)
            m_uuids.insert(key, uuid);
    }

private:
    void dropIfMountsChanged()
    {
        if (!m_mounts.changedSinceLastCheck())
            return;
        m_uuids.clear();
        ++m_generation;
    }

    QMutex m_mutex;
    MountTableWatch m_mounts;
    QHash<MountedDevice, QString> m_uuids;
    quint64 m_generation = 0;
};

VolumeUuidCache& cache()
{
    static VolumeUuidCache instance;
    return instance;
}

// The descriptor keeps the mount alive, so its ID cannot pass to another mount while it is read.
std::optional<QString> derivedUuidOfMount(int itemFd, const MountedDevice& mount)
{
    struct statfs fileSystem
    {
    };
    if (::fstatfs(itemFd, &fileSystem) != 0)
        return std::nullopt;
    const QByteArrayView fileSystemId(reinterpret_cast<const char*>(&fileSystem.f_fsid), sizeof(fileSystem.f_fsid));
    const QByteArray table = MountInfo::read();
    const auto entry = mount.mountId != 0 ? MountInfo::entryForMount(table, mount.mountId)
                                          : MountInfo::entryForDevice(table, mount.device);
    if (entry)
        return derivedVolumeUuid(entry->fileSystemType, entry->source, fileSystemId);
    if (entry.error() == MountInfoMiss::notListed)
        return unlistedVolumeUuid(quint64(fileSystem.f_type), fileSystemId);
    return std::nullopt;
}

} // namespace

std::optional<QString> volumeUuid(const QString& path, dev_t device, ino_t inode)
{
    return volumeUuidAt(AT_FDCWD, PosixPath::encode(path).constData(), device, inode);
}

std::optional<QString> volumeUuidAt(int folder, const char* name, dev_t device, ino_t inode)
{
    // The entry itself, not its folder: a folder that is a mount point belongs to its own volume.
    const UniqueFd item(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!item)
        return std::nullopt;
    struct statx info
    {
    };
    if (::statx(item.get(), "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_INO) || makedev(info.stx_dev_major, info.stx_dev_minor) != device ||
        info.stx_ino != inode)
        return std::nullopt;

    const MountedDevice mount{(info.stx_mask & STATX_MNT_ID) ? quint64(info.stx_mnt_id) : 0, device};
    const VolumeUuidCache::Lookup cached = cache().find(mount);
    if (cached.uuid)
        return cached.uuid;
    std::optional<QString> uuid = uuidFromDiskById(device);
    if (!uuid)
        uuid = derivedUuidOfMount(item.get(), mount);
    if (uuid)
        cache().insert(mount, *uuid, cached.generation);
    return uuid;
}

std::optional<QString> volumeUuidAt(int folder, const char* name, const struct statx& info)
{
    const dev_t device = makedev(info.stx_dev_major, info.stx_dev_minor);
    // One statx gave mount, device and inode together, so the cached UUID belongs to this very entry.
    if ((info.stx_mask & STATX_INO) && (info.stx_mask & STATX_MNT_ID)) {
        if (auto cached = cache().find({quint64(info.stx_mnt_id), device}).uuid)
            return cached;
    }
    return volumeUuidAt(folder, name, device, ino_t(info.stx_ino));
}

std::optional<QString> volumeUuid(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(PosixPath::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return volumeUuid(path, info.st_dev, info.st_ino);
}

QString derivedVolumeUuid(QByteArrayView fileSystemType, QByteArrayView mountSource, QByteArrayView fileSystemId)
{
    // Type and source never hold a NUL, so the separators keep ("ab", "c") apart from ("a", "bc").
    QByteArray name;
    name.append(fileSystemType)
        .append('\0')
        .append(mountSource)
        .append('\0')
        .append(fileSystemId.toByteArray().toHex());
    return QUuid::createUuidV5(volumeNamespace, name).toString(QUuid::WithoutBraces).toLower();
}

std::optional<QString> unlistedVolumeUuid(quint64 fileSystemType, QByteArrayView fileSystemId)
{
    // A zero ID tells no two file systems of one type apart.
    if (std::all_of(fileSystemId.begin(), fileSystemId.end(), [](char byte) { return byte == '\0'; }))
        return std::nullopt;
    const QByteArray name = QByteArray::number(fileSystemType, 16) + ':' + fileSystemId.toByteArray().toHex();
    return QUuid::createUuidV5(unlistedVolumeNamespace, name).toString(QUuid::WithoutBraces).toLower();
}

} // namespace quorvel::VolumeIdentity
