#include "core/FileSystemIdentity.h"

#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"

#include <QUuid>

#include <sys/stat.h>

namespace quorvel::FileSystemIdentity {
namespace {

std::optional<quint64> decimal(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<QString> identifier(const QString& path, bool requireDirectory, bool allowSymbolicLink)
{
    const QByteArray encoded = PosixPath::encode(path);
    struct stat first
    {
    };
    if (::lstat(encoded.constData(), &first) != 0)
        return std::nullopt;
    const mode_t type = first.st_mode & S_IFMT;
    if (!allowSymbolicLink && type == S_IFLNK)
        return std::nullopt;
    if (requireDirectory && type != S_IFDIR)
        return std::nullopt;

    const std::optional<QString> volume = PosixFileSystem::volumeUuid(path);
    if (!volume || volume->isEmpty())
        return std::nullopt;

    struct stat second
    {
    };
    if (::lstat(encoded.constData(), &second) != 0 || second.st_dev != first.st_dev || second.st_ino != first.st_ino ||
        (second.st_mode & S_IFMT) != type)
        return std::nullopt;

    return QStringLiteral("v2:") + volume->toLower() + u':' + QString::number(quint64(first.st_ino));
}

std::optional<Components> components(QStringView text)
{
    const QList<QStringView> pieces = text.split(u':');
    if (pieces.size() == 3) {
        if (pieces[0] != u"v2" || pieces[1].size() != 36 || QUuid::fromString(pieces[1]).isNull())
            return std::nullopt;
        const auto inode = decimal(pieces[2]);
        return inode ? std::optional(Components{false, *inode}) : std::nullopt;
    }
    if (pieces.size() == 2) {
        const auto device = decimal(pieces[0]);
        const auto inode = decimal(pieces[1]);
        return device && inode ? std::optional(Components{true, *inode}) : std::nullopt;
    }
    return std::nullopt;
}

bool matches(QStringView stored, QStringView current)
{
    if (stored == current)
        return true;
    const auto storedParts = components(stored);
    const auto currentParts = components(current);
    return storedParts && currentParts && storedParts->isLegacy && storedParts->inode == currentParts->inode;
}

} // namespace quorvel::FileSystemIdentity
