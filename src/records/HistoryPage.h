#pragma once

#include "records/HistoryCursor.h"
#include "records/OperationRecord.h"

#include <QList>

#include <optional>

namespace quorvel {

// One page of history, newest first, with the cursor of the next page when there is one.
struct HistoryPage
{
    QList<OperationRecord> records;
    std::optional<HistoryCursor> nextCursor;
    qint64 totalCount = 0; // every row matching the filter, regardless of paging

    friend bool operator==(const HistoryPage&, const HistoryPage&) = default;
};

} // namespace quorvel
