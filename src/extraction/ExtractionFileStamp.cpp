/*
 * Reduces what the system reports about a file to a stamp that can be compared field by field,
 * either from a path or from a status the caller already holds.
 */
#include "extraction/ExtractionFileStamp.h"

#include "platform/PosixPath.h"

#include <sys/stat.h>

namespace quorvel {

std::optional<ExtractionFileStamp> ExtractionFileStamp::read(const QString& path)
{
    struct ::stat status
    {
    };
    // lstat does not follow a link in the last path component, so a link is seen as itself and
    // refused instead of stamping its target.
    if (::lstat(PosixPath::encode(path).constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return std::nullopt;
    return fromStatus(status);
}

ExtractionFileStamp ExtractionFileStamp::fromStatus(const struct ::stat& status)
{
    ExtractionFileStamp stamp;
    stamp.device = static_cast<quint64>(status.st_dev);
    stamp.inode = static_cast<quint64>(status.st_ino);
    stamp.size = static_cast<qint64>(status.st_size);
    stamp.modifiedSeconds = static_cast<qint64>(status.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<qint64>(status.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<qint64>(status.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<qint64>(status.st_ctim.tv_nsec);
    return stamp;
}

} // namespace quorvel
