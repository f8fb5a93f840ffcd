#pragma once

#include <QString>

#include <optional>

struct stat;

namespace quorvel {

// Identity and change state of one file-system object, as lstat reports it. Any write, rename
// into place or attribute change alters at least one field.
struct ExtractionFileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;

    // None when lstat fails or the path is a symbolic link.
    [[nodiscard]] static std::optional<ExtractionFileStamp> read(const QString& path);
    [[nodiscard]] static ExtractionFileStamp fromStatus(const struct ::stat& status);

    friend bool operator==(const ExtractionFileStamp&, const ExtractionFileStamp&) = default;
};

} // namespace quorvel
