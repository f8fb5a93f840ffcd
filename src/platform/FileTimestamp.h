#pragma once

#include <QtGlobal>

#include <sys/stat.h>

namespace quorvel {

// A file time to the nanosecond, as the file system keeps it. Change checks compare these: a
// same-size rewrite within one millisecond is invisible in a millisecond date. Stored values
// (records, index rows) keep millisecond dates.
struct FileTimestamp
{
    qint64 seconds = 0;     // since the Unix epoch
    qint32 nanoseconds = 0; // 0 to 999,999,999

    [[nodiscard]] static FileTimestamp fromStatx(const struct statx_timestamp& stamp)
    {
        return {qint64(stamp.tv_sec), qint32(stamp.tv_nsec)};
    }

    friend bool operator==(const FileTimestamp&, const FileTimestamp&) = default;
};

} // namespace quorvel
