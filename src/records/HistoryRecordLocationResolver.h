#pragma once

#include "records/HistoryRecordLocationResolution.h"
#include "records/OperationRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Turns a history record's two paths into a location that is safe to show: always inside the
// authorised Downloads folder (`root`), never reached through a symbolic link below it. Stateless;
// nothing is changed.
class HistoryRecordLocationResolver
{
public:
    // The record's paths that lie inside the root, most relevant first (the destination of a
    // success, the source of a failure); relative paths are taken below the root; no duplicates.
    [[nodiscard]] static QStringList candidatePaths(const OperationRecord& record, const QString& root);

    // The first candidate that exists and has a file-system identity (history stores none to compare).
    [[nodiscard]] static std::optional<QString> existingItemPath(const OperationRecord& record, const QString& root);

    // The item to select, or the folder to open: the item's own folder, else the nearest surviving
    // folder of a recorded location. Absent only when no recorded path lies inside the root.
    [[nodiscard]] static std::optional<HistoryRecordLocationResolution> resolve(const OperationRecord& record,
                                                                                const QString& root);
};

} // namespace quorvel
