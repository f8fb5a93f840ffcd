/*
 * Wraps Linux file calls that take encoded paths and turns their failures into values. Renaming
 * and attribute writing return the errno, while attribute reading and birth time return nothing
 * without a reason.
 */
#include "platform/PosixFileSystem.h"

#include "platform/DirectoryStream.h"
#include "platform/PosixPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace quorvel::PosixFileSystem {

std::expected<void, int> renameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, PosixPath::encode(from).constData(), AT_FDCWD, PosixPath::encode(to).constData(),
                    RENAME_NOREPLACE) != 0)
        return std::unexpected(errno != 0 ? errno : EIO);
    return {};
}

std::expected<void, int> setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value)
{
    // Flags of 0 create the attribute or replace its present value.
    if (::setxattr(PosixPath::encode(path).constData(), name.constData(), value.constData(), size_t(value.size()), 0) !=
        0)
        return std::unexpected(errno);
    return {};
}

std::optional<QByteArray> extendedAttribute(const QString& path, const QByteArray& name)
{
    const QByteArray encoded = PosixPath::encode(path);
    // A null buffer of size 0 only asks for the length; -1 for an error and 0 for an empty value
    // both end here.
    const ssize_t size = ::getxattr(encoded.constData(), name.constData(), nullptr, 0);
    if (size < 1)
        return std::nullopt;
    QByteArray value(size, Qt::Uninitialized);
    // If the value grew from 5 to 8 bytes, the call fails with ERANGE; if it shrank to 3, it
    // returns 3. Neither equals 5.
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
    // statx can succeed without filling in the birth time, so only the returned mask tells whether
    // the field is valid.
    if (!(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return utcDate(info.stx_btime);
}

std::optional<QDateTime> birthTime(const QString& path)
{
    // The encoded temporary lives until the call returns, which keeps the pointer valid.
    return birthTime(AT_FDCWD, PosixPath::encode(path).constData());
}

QString errorDescription(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace quorvel::PosixFileSystem
