#pragma once

#include "monitoring/FileFinalizationObservation.h"
#include "platform/FileTimestamp.h"
#include "platform/MonotonicClock.h"

#include <QtGlobal>

#include <optional>

namespace quorvel {

// Compares successive observations of a pending file's size and modification time and tells whether
// they have stayed unchanged for the quiet interval. A plain value owned by the pipeline. The time
// is compared to the nanosecond, so a same-size rewrite within one millisecond is still a change.
struct FileFinalizationTracker
{
    Uptime quietInterval = std::chrono::seconds(2);
    std::optional<quint64> lastSize;
    std::optional<FileTimestamp> lastModificationTime;
    Uptime lastActivityUptime{};

    // An absent value after a present one (or the reverse) is a change. A change is stored with its
    // uptime; an unchanged observation stores nothing.
    FileFinalizationObservation observe(std::optional<quint64> size,
                                        const std::optional<FileTimestamp>& modificationTime, Uptime atUptime);

    friend bool operator==(const FileFinalizationTracker&, const FileFinalizationTracker&) = default;
};

} // namespace quorvel
