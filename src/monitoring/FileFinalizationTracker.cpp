#include "monitoring/FileFinalizationTracker.h"

namespace quorvel {

FileFinalizationObservation FileFinalizationTracker::observe(std::optional<quint64> size,
                                                             const std::optional<QDateTime>& modificationDate,
                                                             Uptime atUptime)
{
    // std::optional's == already treats two absent values as equal and absent versus present as unequal.
    if (size == lastSize && modificationDate == lastModificationDate)
        return atUptime - lastActivityUptime >= quietInterval ? FileFinalizationObservation::quiet
                                                              : FileFinalizationObservation::waiting;
    lastSize = size;
    lastModificationDate = modificationDate;
    lastActivityUptime = atUptime;
    return FileFinalizationObservation::waiting;
}

} // namespace quorvel
