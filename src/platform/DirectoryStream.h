#pragma once

#include "platform/UniqueFd.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDateTime>

#include <memory>

namespace quorvel {

struct DirectoryStreamCloser
{
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// A readdir stream that owns its descriptor.
using DirectoryStream = std::unique_ptr<DIR, DirectoryStreamCloser>;

// Opens a stream over the folder descriptor and takes the descriptor over. On failure the
// descriptor stays with the caller and errno tells why.
[[nodiscard]] inline DirectoryStream openDirectoryStream(UniqueFd& descriptor)
{
    DirectoryStream stream(::fdopendir(descriptor.get()));
    if (stream)
        descriptor.release();
    return stream;
}

// A statx time as a UTC date, to the millisecond. Qt::UTC keeps the date compact; a QTimeZone
// would give every date of a large scan its own time-zone data.
[[nodiscard]] inline QDateTime utcDate(const struct statx_timestamp& stamp)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1'000'000, Qt::UTC);
}

} // namespace quorvel
