#pragma once

#include "extraction/ArchiveManifest.h"
#include "extraction/ArchiveManifestError.h"

#include <QString>

#include <expected>

namespace quorvel {

// Reads the table of contents of a zip, RAR or 7-Zip archive without extracting it, under a shared
// advisory lock and within fixed bounds (10,000 entries, 20 GiB declared, 64 MiB read, 5 seconds,
// a 7-Zip header of 16 MiB unpacked).
class ArchiveManifestReader
{
public:
    static constexpr int maximumEntries = 10000;
    static constexpr qint64 maximumTotalBytes = 21474836480;
    static constexpr double timeLimitSeconds = 5.0;

    [[nodiscard]] static std::expected<ArchiveManifest, ArchiveManifestError> read(const QString& path);
    // "zip", "rar" or "7z" in any letter case.
    [[nodiscard]] static bool hasSupportedExtension(const QString& path);
};

} // namespace quorvel
