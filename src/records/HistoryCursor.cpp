/*
 * Converts between a record's millisecond instant and the cursor's Unix seconds, rounding so that
 * floating-point error cannot cut off a millisecond.
 */
#include "records/HistoryCursor.h"

#include "records/OperationRecord.h"

#include <QTimeZone>

#include <cmath>

namespace quorvel {

QDateTime HistoryCursor::performedAt() const
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(performedAtUnixSeconds * 1000.0), QTimeZone::utc());
}

HistoryCursor HistoryCursor::fromRecord(const OperationRecord& record)
{
    return HistoryCursor{double(record.performedAt.toMSecsSinceEpoch()) / 1000.0, record.id};
}

} // namespace quorvel
