#pragma once

#include <QtGlobal>

#include <sys/stat.h>

#include <chrono>
#include <ctime>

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
    // The clock the kernel stamps file times with.
    [[nodiscard]] static FileTimestamp now()
    {
        timespec stamp{};
        ::clock_gettime(CLOCK_REALTIME, &stamp);
        return {qint64(stamp.tv_sec), qint32(stamp.tv_nsec)};
    }

    friend std::chrono::nanoseconds operator-(const FileTimestamp& later, const FileTimestamp& earlier)
    {
        return std::chrono::seconds(later.seconds - earlier.seconds) +
               std::chrono::nanoseconds(later.nanoseconds - earlier.nanoseconds);
    }
    friend FileTimestamp operator+(const FileTimestamp& stamp, std::chrono::nanoseconds offset)
    {
        const std::chrono::nanoseconds total =
            std::chrono::seconds(stamp.seconds) + std::chrono::nanoseconds(stamp.nanoseconds) + offset;
        const auto seconds = std::chrono::floor<std::chrono::seconds>(total);
        return {qint64(seconds.count()), qint32((total - seconds).count())};
    }

    friend bool operator==(const FileTimestamp&, const FileTimestamp&) = default;
};

} // namespace quorvel
