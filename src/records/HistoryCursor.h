#pragma once

#include <QDateTime>
#include <QUuid>

namespace quorvel {

struct OperationRecord;

// Where the next history page starts: the sort key of the last row of a page. The instant is kept
// exactly as the database stores it (Unix seconds), so rows written with finer precision than a
// millisecond are neither repeated nor skipped.
struct HistoryCursor
{
    double performedAtUnixSeconds = 0;
    QUuid id;

    [[nodiscard]] QDateTime performedAt() const;
    [[nodiscard]] static HistoryCursor fromRecord(const OperationRecord& record);

    friend bool operator==(const HistoryCursor&, const HistoryCursor&) = default;
};

} // namespace quorvel
