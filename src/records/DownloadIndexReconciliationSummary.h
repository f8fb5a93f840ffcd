#pragma once

#include <QtGlobal>

namespace quorvel {

// Changes journalled by one reconciliation (all zero for the silent first run) and the number of
// files now present.
struct DownloadIndexReconciliationSummary
{
    qint64 discoveredCount = 0;
    qint64 renamedCount = 0;
    qint64 movedCount = 0;
    qint64 modifiedCount = 0;
    qint64 unavailableCount = 0;
    qint64 currentFileCount = 0;

    friend bool operator==(const DownloadIndexReconciliationSummary&,
                           const DownloadIndexReconciliationSummary&) = default;
};

} // namespace quorvel
