#include "platform/PosixFileSystem.h"

#include "platform/DirectoryStream.h"
#include "platform/PosixPath.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTimeZone>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvel::PosixFileSystem {
namespace {

// Namespace for name-based volume UUIDs of file systems that have no UUID of their own.
const QUuid volumeNamespace(QStringLiteral("{8f0c4a52-7f0e-4d8b-9a3e-3b7d2c1e5a10}"));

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

// Mount source and type of the device from mountinfo ("major:minor" is field 3).
QByteArray mountDescription(dev_t device)
{
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountInfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    while (!mountInfo.atEnd()) {
        const QByteArray line = mountInfo.readLine().trimmed();
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] != wanted)
            continue;
        const qsizetype separator = fields.indexOf("-");
        if (separator >= 0 && separator + 2 < fields.size())
            return fields[separator + 1] + '\0' + fields[separator + 2];
        return line;
    }
    return {};
}

QString derivedVolumeUuid(const QString& path, dev_t device)
{
    struct statfs fileSystem
    {
    };
    QByteArray name = QByteArray::number(quint64(device));
    if (::statfs(PosixPath::encode(path).constData(), &fileSystem) == 0) {
        name += '\0' + QByteArray::number(qint64(fileSystem.f_type), 16);
        name += '\0' + QByteArray(reinterpret_cast<const char*>(&fileSystem.f_fsid), sizeof(fileSystem.f_fsid)).toHex();
    }
    name += '\0' + mountDescription(device);
    return QUuid::createUuidV5(volumeNamespace, name).toString(QUuid::WithoutBraces).toLower();
}

} // namespace

std::expected<void, int> renameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, PosixPath::encode(from).constData(), AT_FDCWD, PosixPath::encode(to).constData(),
                    RENAME_NOREPLACE) != 0)
        return std::unexpected(errno != 0 ? errno : EIO);
    return {};
}

std::expected<void, int> setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value)
{
    if (::setxattr(PosixPath::encode(path).constData(), name.constData(), value.constData(), size_t(value.size()), 0) !=
        0)
        return std::unexpected(errno);
    return {};
}

std::optional<QByteArray> extendedAttribute(const QString& path, const QByteArray& name)
{
    const QByteArray encoded = PosixPath::encode(path);
    const ssize_t size = ::getxattr(encoded.constData(), name.constData(), nullptr, 0);
    if (size < 1)
        return std::nullopt;
    QByteArray value(size, Qt::Uninitialized);
    if (::getxattr(encoded.constData(), name.constData(), value.data(), size_t(size)) != size)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> birthTime(int directoryFd, const char* name)
{
    struct statx info
    {
    };
    if (::statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BTIME, &info) != 0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return utcDate(info.stx_btime);
}

std::optional<QDateTime> birthTime(const QString& path)
{
    return birthTime(AT_FDCWD, PosixPath::encode(path).constData());
}

std::optional<QString> volumeUuid(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(PosixPath::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return volumeUuid(path, info.st_dev);
}

QString volumeUuid(const QString& path, dev_t device)
{
    static QMutex mutex;
    static QHash<dev_t, QString> cache;
    {
        QMutexLocker lock(&mutex);
        if (const auto found = cache.constFind(device); found != cache.cend())
            return *found;
    }
    QString uuid = uuidFromDiskById(device).value_or(QString());
    if (uuid.isEmpty())
        uuid = derivedVolumeUuid(path, device);
    QMutexLocker lock(&mutex);
    cache.insert(device, uuid);
    return uuid;
}

QString errorDescription(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace quorvel::PosixFileSystem
