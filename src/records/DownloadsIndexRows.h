#pragma once

#include "records/DownloadsIndexStoreError.h"
#include "records/IndexedDownloadFile.h"
#include "records/SqliteBinding.h"
#include "records/SqliteError.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

namespace quorvel {

class SqliteStatement;

// How index rows are written and read: shared by the store's queries and its reconciliation.
namespace DownloadsIndexRows {

// The columns of an `IndexedDownloadFile`, in decoding order, followed by "FROM indexed_files ".
[[nodiscard]] const QString& selectColumns();

// The two indexes that hold last_seen_at, as the schema creates them (statements separated by a line
// feed, no trailing one).
[[nodiscard]] const QString& sightingIndexesSql();

// The index that finds the present rows of one folder, or of a whole sub-tree, without reading the
// others: it holds each row's folder text, the path up to and including its last "/" ("" for a
// top-level item), which `folderExpressionSql()` computes from the path.
[[nodiscard]] const QString& folderIndexSql();
[[nodiscard]] const QString& folderExpressionSql();
// The folder text of a folder's own items, as the folder index holds it ("a/b/" for "a/b", "" for the root).
[[nodiscard]] QString folderKey(const QString& relativeFolder);

// The index metadata key under which the last pass's observation time is kept (milliseconds since
// the epoch, as text). Every present row was seen by that pass, so it is their last sighting.
[[nodiscard]] const QString& passStampKey();
// The index metadata key under which the last pass left the number of present rows, so a pass over
// part of the tree tells the whole tree's count without counting it.
[[nodiscard]] const QString& presentCountKey();

// The triggers that keep the search table in step with the rows, as the schema creates them, and the
// statements that drop them (each ends with a line feed).
[[nodiscard]] const QString& searchTriggersSql();
[[nodiscard]] const QString& dropSearchTriggersSql();
// Refills the search table from every row, discarding what it held.
[[nodiscard]] const QString& rebuildSearchSql();

[[nodiscard]] double unixSeconds(const QDateTime& date);
[[nodiscard]] QDateTime dateFromUnixSeconds(double seconds);
[[nodiscard]] SqliteBinding dateBinding(const std::optional<QDateTime>& date);
// Sizes beyond the largest signed 64-bit value are stored capped.
[[nodiscard]] SqliteBinding sizeBinding(std::optional<quint64> size);
[[nodiscard]] QString idText(const QUuid& id);
[[nodiscard]] std::optional<QUuid> parseId(const QString& text);

// Decodes the current row of a statement built on `selectColumns()`. A present row was last seen by
// the last pass: with its stamp given, that is its `lastSeenAt`, whatever the row itself holds.
[[nodiscard]] std::expected<IndexedDownloadFile, DownloadsIndexStoreError>
decode(const SqliteStatement& row, const std::optional<QDateTime>& passStamp = std::nullopt);

[[nodiscard]] inline DownloadsIndexStoreError failure(DownloadsIndexStoreError::Kind kind, const SqliteError& error)
{
    return DownloadsIndexStoreError::withMessage(kind, error.message);
}

} // namespace DownloadsIndexRows
} // namespace quorvel
