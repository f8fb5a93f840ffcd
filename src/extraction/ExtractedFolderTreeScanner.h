#pragma once

#include "extraction/ArchiveManifestError.h"
#include "extraction/ExtractedFolderTree.h"
#include "platform/MonotonicClock.h"

#include <QString>

#include <expected>
#include <functional>

namespace quorvel {

// Walks a folder by descriptor (openat/fdopendir/fstatat, never following links, never leaving its
// device) and records every file and folder below it. Anything that cannot be compared with an
// archive entry faithfully (links, hard-linked or special files, undecodable names, the system's
// own day folders) is refused; anything that changes during the walk makes it busy.
class ExtractedFolderTreeScanner
{
public:
    static constexpr qint64 maximumTotalBytes = 21474836480;
    static constexpr Uptime timeLimit = std::chrono::seconds(5);

    explicit ExtractedFolderTreeScanner(int maximumEntries, UptimeSource uptime = monotonicUptime)
        : m_maximumEntries(maximumEntries), m_uptime(std::move(uptime))
    {
    }

    [[nodiscard]] int maximumEntries() const { return m_maximumEntries; }

    [[nodiscard]] std::expected<ExtractedFolderTree, ArchiveManifestError> scan(const QString& folderPath) const;

private:
    int m_maximumEntries;
    UptimeSource m_uptime;
};

} // namespace quorvel
