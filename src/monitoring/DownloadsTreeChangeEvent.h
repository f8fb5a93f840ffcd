#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace quorvel {

// One batch of changes anywhere in the watched tree, as delivered to a DownloadsTreeEventMonitor's
// handler. Paths are absolute; a batch may name a path more than once across batches, and a change
// of a folder's content may be reported for the folder rather than for each entry.
struct DownloadsTreeChangeEvent
{
    QStringList paths;
    QList<quint32> flags;      // DownloadsTreeEventFlag bits, one per path
    quint64 latestEventID = 0; // largest identifier of the batch, 0 for an empty batch
    QDateTime observedAt;

    // `ids` are the per-path identifiers; the batch keeps the largest.
    [[nodiscard]] static DownloadsTreeChangeEvent fromBatch(QStringList paths, QList<quint32> flags,
                                                            const QList<quint64>& ids, QDateTime observedAt);
};

} // namespace quorvel
