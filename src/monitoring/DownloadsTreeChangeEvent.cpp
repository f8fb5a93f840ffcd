/*
 * Packs the parallel lists of one batch into an event, reducing the identifiers to their maximum.
 */
#include "monitoring/DownloadsTreeChangeEvent.h"

#include <algorithm>

namespace quorvel {

DownloadsTreeChangeEvent DownloadsTreeChangeEvent::fromBatch(QStringList paths, QList<quint32> flags,
                                                             const QList<quint64>& ids, QDateTime observedAt)
{
    // An empty list has no element to dereference; 7, 9, 8 give 9.
    const quint64 latest = ids.isEmpty() ? 0 : *std::max_element(ids.begin(), ids.end());
    return DownloadsTreeChangeEvent{std::move(paths), std::move(flags), latest, std::move(observedAt)};
}

} // namespace quorvel
