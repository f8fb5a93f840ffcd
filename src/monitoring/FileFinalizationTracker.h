#pragma once

#include "monitoring/FileFinalizationObservation.h"

#include <QDateTime>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// Compares successive observations of a pending file's size and modification date and tells whether
// they have stayed unchanged for the quiet interval. A plain value owned by the pipeline.
struct FileFinalizationTracker
{
    double quietInterval = 2.0;
    std::optional<quint64> lastSize;
    std::optional<QDateTime> lastModificationDate;
    double lastActivityUptime = 0;

    // An absent value after a present one (or the reverse) is a change. A change is stored with its
    // uptime; an unchanged observation stores nothing.
    FileFinalizationObservation observe(std::optional<quint64> size, const std::optional<QDateTime>& modificationDate,
                                        double atUptime);

    friend bool operator==(const FileFinalizationTracker&, const FileFinalizationTracker&) = default;
};

} // namespace quorvel
