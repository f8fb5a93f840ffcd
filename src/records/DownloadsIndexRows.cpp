/*
 * Supplies the SQL texts and value conversions through which index rows are written and read. The
 * SQL builders keep their text in function-local statics, built on first call and handed out by
 * reference. Dates are turned into seconds, identifiers into text, and a missing date or size into
 * an empty binding. decode() reverses these conversions and refuses a row whose identifier or
 * category it cannot parse. It reads columns by position, so its numbers and the column list in
 * selectColumns() have to change together.
 */
#include "records/DownloadsIndexRows.h"

#include "records/SnapshotTexts.h"

#include "records/OperationRecord.h"
#include "records/SqliteStatement.h"

#include <cmath>
#include <limits>

namespace quorvel::DownloadsIndexRows {

const QString& selectColumns()
{
    // The trailing space lets callers append a WHERE clause directly. The store's segmentSql()
    // also chops "FROM indexed_files " off the end by length, so the text has to end in exactly
    // those characters.
    static const QString text = QStringLiteral("SELECT id, file_system_identity, relative_path, file_name, size,\n"
                                               "       creation_date, modification_date, file_category, is_package,\n"
                                               "       first_seen_at, last_seen_at, is_present, unavailable_since\n"
                                               "FROM indexed_files ");
    return text;
}

const QString& sightingIndexesSql()
{
    static const QString text = QStringLiteral("CREATE INDEX IF NOT EXISTS indexed_files_presence_time\n"
                                               "    ON indexed_files(is_present, last_seen_at DESC, id DESC);\n"
                                               "CREATE INDEX IF NOT EXISTS indexed_files_category_presence\n"
                                               "    ON indexed_files(file_category, is_present, last_seen_at DESC);");
    return text;
}

// For "a/b/c.txt" the set of characters to strip is that of "abc.txt", so trimming stops at the
// last "/" and leaves "a/b/". A top-level "c.txt" has no "/" to stop at and becomes "".
const QString& folderExpressionSql()
{
    // rtrim strips every trailing character that occurs in the path without its "/"s: all of the
    // last component, and nothing before its "/".
    static const QString text = QStringLiteral("rtrim(relative_path, replace(relative_path, '/', ''))");
    return text;
}

const QString& folderIndexSql()
{
    // SQLite uses an index on an expression only when the query contains the same expression, so
    // both take it from folderExpressionSql().
    static const QString text = QStringLiteral("CREATE INDEX IF NOT EXISTS indexed_files_presence_folder\n"
                                               "    ON indexed_files(is_present, ") +
                                folderExpressionSql() + QStringLiteral(");");
    return text;
}

QString folderKey(const QString& relativeFolder)
{
    // Appending to the root as well would give "/", which the folder expression does not yield for
    // a top-level item.
    return relativeFolder.isEmpty() ? QString() : relativeFolder + u'/';
}

const QString& passStampKey()
{
    static const QString text = QStringLiteral("present_rows_seen_at");
    return text;
}

const QString& presentCountKey()
{
    static const QString text = QStringLiteral("present_rows");
    return text;
}

// The search table does not own its text, so removing an entry takes FTS5's 'delete' command with
// the very values that were indexed. That is why an update first deletes with the old texts and
// then inserts the new ones. The WHEN clause uses IS NOT so that an update writing the same name
// and path back leaves the search table alone. These statements have no IF NOT EXISTS: existing
// triggers must be dropped first.
const QString& searchTriggersSql()
{
    static const QString text = QStringLiteral(
        "CREATE TRIGGER indexed_files_search_insert AFTER INSERT ON indexed_files BEGIN\n"
        "    INSERT INTO indexed_files_search(rowid, file_name, relative_path)\n"
        "    VALUES (new.rowid, new.file_name, new.relative_path);\n"
        "END;\n"
        "CREATE TRIGGER indexed_files_search_delete AFTER DELETE ON indexed_files BEGIN\n"
        "    INSERT INTO indexed_files_search(indexed_files_search, rowid, file_name, relative_path)\n"
        "    VALUES ('delete', old.rowid, old.file_name, old.relative_path);\n"
        "END;\n"
        "CREATE TRIGGER indexed_files_search_update AFTER UPDATE OF file_name, relative_path ON indexed_files\n"
        "    WHEN old.file_name IS NOT new.file_name OR old.relative_path IS NOT new.relative_path\n"
        "BEGIN\n"
        "    INSERT INTO indexed_files_search(indexed_files_search, rowid, file_name, relative_path)\n"
        "    VALUES ('delete', old.rowid, old.file_name, old.relative_path);\n"
        "    INSERT INTO indexed_files_search(rowid, file_name, relative_path)\n"
        "    VALUES (new.rowid, new.file_name, new.relative_path);\n"
        "END;\n");
    return text;
}

const QString& dropSearchTriggersSql()
{
    static const QString text = QStringLiteral("DROP TRIGGER IF EXISTS indexed_files_search_insert;\n"
                                               "DROP TRIGGER IF EXISTS indexed_files_search_delete;\n"
                                               "DROP TRIGGER IF EXISTS indexed_files_search_update;\n");
    return text;
}

const QString& rebuildSearchSql()
{
    static const QString text =
        QStringLiteral("INSERT INTO indexed_files_search(indexed_files_search) VALUES ('rebuild');\n");
    return text;
}

double unixSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// Rounds instead of truncating, because a decimal fraction is rarely exact in a double: 1.005 *
// 1000.0 comes out just below 1005, and truncation would lose a millisecond.
QDateTime dateFromUnixSeconds(double seconds)
{
    // Milliseconds are what the rest of the system keeps, so a stored value reads back exactly.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// A missing date is bound as the empty alternative and not as 0, which would read back as the
// start of 1970.
SqliteBinding dateBinding(const std::optional<QDateTime>& date)
{
    if (!date)
        return std::monostate{};
    return unixSeconds(*date);
}

SqliteBinding sizeBinding(std::optional<quint64> size)
{
    if (!size)
        return std::monostate{};
    // Without the cap, a size of 2^63 would turn negative in the cast, and decode() takes a
    // negative size as no size at all.
    constexpr quint64 largest = quint64(std::numeric_limits<std::int64_t>::max());
    return std::int64_t(std::min(*size, largest));
}

QString idText(const QUuid& id)
{
    return OperationRecord::uuidText(id);
}

std::optional<QUuid> parseId(const QString& text)
{
    return OperationRecord::parseUuid(text);
}

std::expected<IndexedDownloadFile, DownloadsIndexStoreError> decode(const SqliteStatement& row,
                                                                    const std::optional<QDateTime>& passStamp)
{
    IndexedDownloadFile file;
    const std::optional<QUuid> id = parseId(row.columnText(0));
    const std::optional<HistoryFileCategory> category = historyFileCategory(row.columnText(7));
    // An unreadable identifier or category fails the whole row; no default is put in its place.
    if (!id || !category)
        return std::unexpected(DownloadsIndexStoreError::invalidRecord());
    const auto optionalDate = [&row](int column) -> std::optional<QDateTime> {
        if (row.columnIsNull(column))
            return std::nullopt;
        return dateFromUnixSeconds(row.columnDouble(column));
    };
    file.id = *id;
    file.fileSystemIdentity = row.columnText(1);
    file.relativePath = row.columnText(2);
    file.fileName = row.columnText(3);
    // A reconciliation holds every present row: as in a scan, the three texts share one block
    // when the name is the path's last component, as the scanner writes it.
    if (QStringView(file.relativePath).sliced(file.relativePath.lastIndexOf(u'/') + 1) == file.fileName) {
        // For a path without "/", lastIndexOf() gives -1, so the test above compares the name with
        // the whole path. Where name and last component differ, this step is skipped and the three
        // texts stay as the columns gave them.
        SnapshotTexts texts = SnapshotTexts::pack(file.fileSystemIdentity, file.relativePath);
        file.fileSystemIdentity = std::move(texts.identity);
        file.relativePath = std::move(texts.relativePath);
        file.fileName = std::move(texts.fileName);
    }
    // NULL and negative values both leave the size unset.
    if (!row.columnIsNull(4) && row.columnInt64(4) >= 0)
        file.size = quint64(row.columnInt64(4));
    file.creationDate = optionalDate(5);
    file.modificationDate = optionalDate(6);
    file.fileCategory = *category;
    file.isPackage = row.columnInt64(8) != 0;
    file.firstSeenAt = dateFromUnixSeconds(row.columnDouble(9));
    file.lastSeenAt = dateFromUnixSeconds(row.columnDouble(10));
    file.isPresent = row.columnInt64(11) != 0;
    // Has to come after both fields are read from the row, since it replaces one depending on the
    // other. A row that is not present keeps its own stored time: the last pass did not see it.
    if (file.isPresent && passStamp)
        file.lastSeenAt = *passStamp;
    file.unavailableSince = optionalDate(12);
    return file;
}

} // namespace quorvel::DownloadsIndexRows
