#include "monitoring/FileFinalizationTracker.h"

namespace quorvel {

FileFinalizationObservation FileFinalizationTracker::observe(std::optional<quint64> size,
                                                             const std::optional<FileTimestamp>& modificationTime,
                                                             Uptime atUptime)
{
    // std::optional's == already treats two absent values as equal and absent versus present as unequal.
    if (size == lastSize && modificationTime == lastModificationTime)
        return atUptime - lastActivityUptime >= quietInterval ? FileFinalizationObservation::quiet
                                                              : FileFinalizationObservation::waiting;
    lastSize = size;
    lastModificationTime = modificationTime;
    lastActivityUptime = atUptime;
    return FileFinalizationObservation::waiting;
}

} // namespace quorvel
