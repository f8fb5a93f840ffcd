#pragma once

#include "monitoring/FileFinalizationObservation.h"
#include "platform/MonotonicClock.h"

#include <QDateTime>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// Compares successive observations of a pending file's size and modification date and tells whether
// they have stayed unchanged for the quiet interval. A plain value owned by the pipeline.
struct FileFinalizationTracker
{
    Uptime quietInterval = std::chrono::seconds(2);
    std::optional<quint64> lastSize;
    std::optional<QDateTime> lastModificationDate;
    Uptime lastActivityUptime{};

    // An absent value after a present one (or the reverse) is a change. A change is stored with its
    // uptime; an unchanged observation stores nothing.
    FileFinalizationObservation observe(std::optional<quint64> size, const std::optional<QDateTime>& modificationDate,
                                        Uptime atUptime);

    friend bool operator==(const FileFinalizationTracker&, const FileFinalizationTracker&) = default;
};

} // namespace quorvel
