/*
 * Opens the download index, brings its schema up to date and answers counts, pages and record
 * lists from it. A filter becomes a WHERE clause in predicateSql(), segmentSql() adds the cursor
 * and the order, and records() prepares, binds, steps and decodes. prefilterPhrase() decides for
 * each query whether the full-text table takes part, which depends on the flag that the open
 * functions set from the schema version. Failures come back as DownloadsIndexStoreError values,
 * and a list that fails midway is not returned in part.
 */
#include "records/DownloadsIndexStore.h"

#include "records/SqliteSearchPattern.h"

#include "platform/PosixPath.h"
#include "records/ApplicationSupportFolder.h"
#include "records/DownloadsIndexRows.h"
#include "records/FullTextPrefilter.h"
#include "records/SqliteSchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {
namespace {

using Kind = DownloadsIndexStoreError::Kind;
using DownloadsIndexRows::failure;

const QString schemaScript = QStringLiteral("CREATE TABLE IF NOT EXISTS index_metadata (\n"
                                            "    key TEXT PRIMARY KEY NOT NULL,\n"
                                            "    value TEXT NOT NULL\n"
                                            ");\n"
                                            "CREATE TABLE IF NOT EXISTS indexed_files (\n"
                                            "    id TEXT PRIMARY KEY NOT NULL,\n"
                                            "    file_system_identity TEXT NOT NULL,\n"
                                            "    relative_path TEXT NOT NULL,\n"
                                            "    file_name TEXT NOT NULL,\n"
                                            "    size INTEGER,\n"
                                            "    creation_date REAL,\n"
                                            "    modification_date REAL,\n"
                                            "    file_category TEXT NOT NULL,\n"
                                            "    classifier_version INTEGER NOT NULL,\n"
                                            "    is_package INTEGER NOT NULL CHECK (is_package IN (0, 1)),\n"
                                            "    first_seen_at REAL NOT NULL,\n"
                                            "    last_seen_at REAL NOT NULL,\n"
                                            "    is_present INTEGER NOT NULL CHECK (is_present IN (0, 1)),\n"
                                            "    unavailable_since REAL\n"
                                            ");\n"
                                            "CREATE TABLE IF NOT EXISTS file_changes (\n"
                                            "    id TEXT PRIMARY KEY NOT NULL,\n"
                                            "    file_id TEXT NOT NULL,\n"
                                            "    kind TEXT NOT NULL,\n"
                                            "    old_relative_path TEXT,\n"
                                            "    new_relative_path TEXT,\n"
                                            "    observed_at REAL NOT NULL,\n"
                                            "    FOREIGN KEY(file_id) REFERENCES indexed_files(id)\n"
                                            ");\n") +
                             DownloadsIndexRows::sightingIndexesSql() +
                             QStringLiteral("\n"
                                            "CREATE INDEX IF NOT EXISTS indexed_files_identity\n"
                                            "    ON indexed_files(file_system_identity, is_present);\n"
                                            "CREATE INDEX IF NOT EXISTS file_changes_time\n"
                                            "    ON file_changes(observed_at DESC, id DESC);\n"
                                            "PRAGMA user_version = 1;");

const QString searchTable = QStringLiteral("indexed_files_search");

// Version 3 to 4: the index that lets a pass over part of the tree read only the rows of that part.
const QString folderIndexScript = DownloadsIndexRows::folderIndexSql() + QStringLiteral("\nPRAGMA user_version = 4;");

// A piece of SQL with the values for its "?" marks. They are bound by position, so whoever adds a
// mark to the text has to append its value in the same order.
struct Predicate
{
    QString sql;
    QList<SqliteBinding> bindings;
};

// Builds the conditions that counting and paging share, so both select the same rows. A search
// text with a prefilter phrase and a category binds phrase, pattern, pattern, category, in the
// order of the clauses. The phrase only narrows the candidates; the LIKE test stays in the query
// and decides. With no condition at all the SQL stays empty, without a WHERE, which segmentSql()
// has to allow for.
Predicate predicateSql(const DownloadFileFilter& filter, const std::optional<QString>& prefilterPhrase)
{
    QStringList clauses;
    Predicate predicate;
    if (prefilterPhrase) {
        clauses.append(FullTextPrefilter::rowidSubquery(searchTable));
        predicate.bindings << *prefilterPhrase;
    }
    if (const auto pattern = sqliteContainsPattern(filter.searchText)) {
        clauses.append(
            QStringLiteral("(LOWER(file_name) LIKE ? ESCAPE '\\' OR LOWER(relative_path) LIKE ? ESCAPE '\\')"));
        // Bound twice, once for the file name and once for the path.
        predicate.bindings << *pattern << *pattern;
    }
    if (filter.category) {
        clauses.append(QStringLiteral("file_category = ?"));
        predicate.bindings << rawValue(*filter.category);
    }
    // Any other presence value adds no clause, so present and unavailable rows both match.
    if (filter.presence == DownloadFilePresenceFilter::current)
        clauses.append(QStringLiteral("is_present = 1"));
    else if (filter.presence == DownloadFilePresenceFilter::unavailable)
        clauses.append(QStringLiteral("is_present = 0"));
    if (!clauses.isEmpty())
        predicate.sql = QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "));
    return predicate;
}

// With a prefilter the candidate rowids drive the query: an index would walk every row.
QString source(const std::optional<QString>& prefilterPhrase)
{
    // NOT INDEXED rules out the table's indexes but still lets SQLite look rows up by rowid, which
    // is what the subquery delivers.
    return prefilterPhrase ? QStringLiteral("FROM indexed_files NOT INDEXED ") : QStringLiteral("FROM indexed_files ");
}

// Both orders put undated files last, so a page is read as two segments, dated then undated, each a
// plain range of the (presence, modification date, id) index: the keyset seek then costs the same
// on the first page and the thousandth, where one query with NULLs in its order would sort or
// scan everything before the cursor. An undated cursor has passed every dated file: the caller then
// reads only the undated segment.
Predicate segmentSql(const DownloadFileFilter& filter, const Predicate& base, bool dated,
                     const std::optional<DownloadFileCursor>& cursor, const std::optional<QString>& prefilterPhrase)
{
    const bool newestFirst = filter.modificationSortOrder == DownloadFileModificationSortOrder::newestFirst;
    // Date and identifier run in the same direction, because a single row-value comparison can
    // only follow an order whose columns all ascend or all descend.
    const QString sign = newestFirst ? QStringLiteral(" < ") : QStringLiteral(" > ");
    const QString direction = newestFirst ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    Predicate segment = base;
    QStringList clauses;
    if (dated) {
        clauses.append(QStringLiteral("modification_date IS NOT NULL"));
        if (cursor) {
            // The pair is compared like a sort key. Newest first after (100.0, "b"), it accepts
            // any row dated 99.0 and, among those dated 100.0, only identifiers below "b". The
            // identifier thus separates files with equal dates, and none is repeated or left out
            // at a page boundary.
            clauses.append(QStringLiteral("(modification_date, id)") + sign + QStringLiteral("(?, ?)"));
            // Dereferencing the date relies on pageRecords(), which does not ask for the dated
            // segment when the cursor has none.
            segment.bindings << DownloadsIndexRows::unixSeconds(*cursor->modificationDate)
                             << DownloadsIndexRows::idText(cursor->id);
        }
    } else {
        clauses.append(QStringLiteral("modification_date IS NULL"));
        // A dated cursor adds nothing here: the undated files all come after it, so the segment is
        // read from its beginning.
        if (cursor && !cursor->modificationDate) {
            clauses.append(QStringLiteral("id") + sign + u'?');
            segment.bindings << DownloadsIndexRows::idText(cursor->id);
        }
    }
    QString columns = DownloadsIndexRows::selectColumns();
    // The FROM part is cut off because source() supplies its own, with or without NOT INDEXED.
    columns.chop(QStringLiteral("FROM indexed_files ").size());
    const QString order = dated ? QStringLiteral("modification_date") + direction + QStringLiteral(", id") + direction
                                : QStringLiteral("id") + direction;
    // The LIMIT mark is the last one in the text and has no value yet; the caller appends it after
    // the segment's other bindings.
    segment.sql = columns + source(prefilterPhrase) +
                  (base.sql.isEmpty() ? QStringLiteral("WHERE ") : base.sql + QStringLiteral(" AND ")) +
                  clauses.join(QStringLiteral(" AND ")) + QStringLiteral("\nORDER BY ") + order +
                  QStringLiteral(" LIMIT ?;");
    return segment;
}

} // namespace

// Builds the search table from scratch and moves the schema to version 3. Old triggers and the old
// table go first, since neither the table nor the triggers are created with IF NOT EXISTS. The
// table reads its text from indexed_files instead of keeping a copy, so the triggers must report
// later changes, while the rebuild brings in the rows that already exist. FTS5 needs the tokenizer
// registered on the connection before this runs.
QString DownloadsIndexStore::searchIndexScript()
{
    return DownloadsIndexRows::dropSearchTriggersSql() +
           QStringLiteral("DROP TABLE IF EXISTS indexed_files_search;\n"
                          "CREATE VIRTUAL TABLE indexed_files_search USING fts5(\n"
                          "    file_name, relative_path, content = 'indexed_files', tokenize = 'quorvel_bigram'\n"
                          ");\n") +
           DownloadsIndexRows::searchTriggersSql() + DownloadsIndexRows::rebuildSearchSql() +
           QStringLiteral(
               "CREATE INDEX IF NOT EXISTS indexed_files_presence_modification\n"
               "    ON indexed_files(is_present, modification_date, id);\n"
               "CREATE INDEX IF NOT EXISTS indexed_files_modification ON indexed_files(modification_date, id);\n"
               "PRAGMA user_version = 3;");
}

std::expected<QString, DownloadsIndexStoreError> DownloadsIndexStore::defaultDatabasePath()
{
    const auto folder = ApplicationSupportFolder::path();
    if (!folder)
        return std::unexpected(
            DownloadsIndexStoreError::withMessage(Kind::openDatabase, SqliteError::unknownMessage()));
    return *folder + QStringLiteral("/quorvel-download-index.sqlite");
}

std::expected<DownloadsIndexStore, DownloadsIndexStoreError> DownloadsIndexStore::openDefault()
{
    const auto path = defaultDatabasePath();
    if (!path)
        return std::unexpected(path.error());
    return open(*path);
}

// Opens the database for reading and writing, creating its folder if needed, and hands the store
// out only after the schema upgrade has succeeded. Each kind of upgrade failure is mapped to the
// store's own error.
std::expected<DownloadsIndexStore, DownloadsIndexStoreError> DownloadsIndexStore::open(const QString& databasePath)
{
    const QString path = PosixPath::standardized(databasePath);
    // A folder that cannot be created surfaces as the database's own "unable to open" message.
    QDir().mkpath(QFileInfo(path).path());

    auto connection = SqliteConnection::open(path);
    if (!connection)
        return std::unexpected(failure(Kind::openDatabase, connection.error()));
    DownloadsIndexStore store(std::move(*connection), path);
    // Each number is the user_version that its script sets in its last statement, so the two have
    // to be kept equal. No script stops at 2: the search step goes straight to 3.
    const QList<SqliteSchemaUpgrade::Step> steps{{1, schemaScript}, {3, searchIndexScript()}, {4, folderIndexScript}};
    if (auto ready = SqliteSchemaUpgrade::apply(store.m_connection, steps, path); !ready) {
        using Failure = SqliteSchemaUpgrade::Failure;
        switch (ready.error().kind) {
        case Failure::Kind::unsupportedVersion:
            return std::unexpected(DownloadsIndexStoreError::unsupportedSchema(int(ready.error().version)));
        case Failure::Kind::step:
            return std::unexpected(failure(Kind::step, ready.error().error));
        case Failure::Kind::execute:
            return std::unexpected(failure(Kind::execute, ready.error().error));
        }
    }
    // Set only now, because the search table is certain to exist only once the upgrade is through.
    store.m_hasSearchIndex = true;
    return store;
}

std::expected<DownloadsIndexStore, DownloadsIndexStoreError>
DownloadsIndexStore::openReadOnly(const QString& databasePath)
{
    // Unlike open(), this neither creates the folder nor upgrades the schema, so it has to cope
    // with an older database as it finds it.
    const QString path = PosixPath::standardized(databasePath);
    auto connection = SqliteConnection::openReadOnly(path);
    if (!connection)
        return std::unexpected(failure(Kind::openDatabase, connection.error()));
    DownloadsIndexStore store(std::move(*connection), path);
    // Lets a statement wait up to 3000 milliseconds for a lock held by another connection before
    // it fails as busy.
    if (auto done = store.execute(QStringLiteral("PRAGMA busy_timeout = 3000;")); !done)
        return std::unexpected(done.error());
    const auto version = store.m_connection.userVersion();
    if (!version)
        return std::unexpected(failure(Kind::step, version.error()));
    // Older versions are accepted; one above schemaVersion is refused, as its layout is unknown to
    // this code.
    if (*version < 0 || *version > schemaVersion)
        return std::unexpected(DownloadsIndexStoreError::unsupportedSchema(int(*version)));
    // The search table arrives with version 3. Below that, prefilterPhrase() returns nothing and
    // searches run on LIKE alone.
    store.m_hasSearchIndex = *version >= 3;
    return store;
}

void DownloadsIndexStore::close()
{
    m_connection.close();
}

std::expected<void, DownloadsIndexStoreError> DownloadsIndexStore::execute(const QString& sql)
{
    // The store outlives close(), so a later call is answered with an error before the connection
    // is used. prepare() does the same.
    if (!m_connection.isOpen())
        return std::unexpected(DownloadsIndexStoreError::withMessage(
            Kind::openDatabase, QCoreApplication::translate("DownloadsIndexStore", "连接已关闭。")));
    if (auto done = m_connection.execute(sql); !done)
        return std::unexpected(failure(Kind::execute, done.error()));
    return {};
}

std::expected<SqliteStatement, DownloadsIndexStoreError> DownloadsIndexStore::prepare(const QString& sql)
{
    if (!m_connection.isOpen())
        return std::unexpected(DownloadsIndexStoreError::withMessage(
            Kind::openDatabase, QCoreApplication::translate("DownloadsIndexStore", "连接已关闭。")));
    auto statement = m_connection.prepare(sql);
    if (!statement)
        return std::unexpected(failure(Kind::prepare, statement.error()));
    return std::move(*statement);
}

// Runs a query and decodes all its rows. The SQL must select the columns of selectColumns() in
// their order, since decoding goes by position. One row that cannot be read fails the whole call.
std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError>
DownloadsIndexStore::records(const QString& sql, const QList<Binding>& bindings)
{
    auto statement = prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    // Read once before the loop, so every present row in the list gets the same last sighting.
    const auto stamp = passStamp();
    if (!stamp)
        return std::unexpected(stamp.error());
    QList<IndexedDownloadFile> result;
    while (true) {
        const auto hasRow = statement->step();
        if (!hasRow)
            return std::unexpected(failure(Kind::step, hasRow.error()));
        if (!*hasRow)
            break;
        auto file = DownloadsIndexRows::decode(*statement, *stamp);
        if (!file)
            return std::unexpected(file.error());
        result.append(std::move(*file));
    }
    return result;
}

// Returns the phrase to search the full-text table with, or nothing when the query should rely on
// LIKE alone. An empty optional is therefore an ordinary answer, and only the error branch means
// failure.
std::expected<std::optional<QString>, DownloadsIndexStoreError>
DownloadsIndexStore::prefilterPhrase(const DownloadFileFilter& filter)
{
    if (!m_hasSearchIndex || m_searchStrategy == SubstringSearchStrategy::plain)
        return std::nullopt;
    auto phrase = FullTextPrefilter::phrase(filter.searchText);
    // Also returns when the search text gives no phrase. Under the prefiltered strategy a phrase
    // is used as it is, without the selectivity query that follows for the remaining strategy.
    if (!phrase || m_searchStrategy == SubstringSearchStrategy::prefiltered)
        return phrase;
    if (!m_connection.isOpen())
        return std::unexpected(DownloadsIndexStoreError::withMessage(
            Kind::openDatabase, QCoreApplication::translate("DownloadsIndexStore", "连接已关闭。")));
    auto selective = FullTextPrefilter::isSelective(m_connection, searchTable, *phrase);
    if (!selective)
        return std::unexpected(failure(Kind::step, selective.error()));
    // Dropping the phrase changes how rows are found, not the LIKE test they must pass.
    if (!*selective)
        return std::nullopt;
    return phrase;
}

std::expected<qint64, DownloadsIndexStoreError> DownloadsIndexStore::count(const DownloadFileFilter& filter)
{
    const auto phrase = prefilterPhrase(filter);
    if (!phrase)
        return std::unexpected(phrase.error());
    const Predicate predicate = predicateSql(filter, *phrase);
    auto statement = prepare(QStringLiteral("SELECT COUNT(*) ") + source(*phrase) + predicate.sql + u';');
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(predicate.bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    // COUNT(*) yields a row even when nothing matches, so an empty result already arrives as 0.
    return *hasRow ? qint64(statement->columnInt64(0)) : 0;
}

// Adds the total to a page. The count uses the filter but not the cursor, so totalCount covers all
// pages and not just what is left after this one. pageRecords() alone spares a caller that second
// query.
std::expected<DownloadFilePage, DownloadsIndexStoreError>
DownloadsIndexStore::page(const DownloadFileFilter& filter, const std::optional<DownloadFileCursor>& after, int limit)
{
    const auto total = count(filter);
    if (!total)
        return std::unexpected(total.error());
    auto result = pageRecords(filter, after, limit);
    if (!result)
        return std::unexpected(result.error());
    result->totalCount = *total;
    return result;
}

std::expected<DownloadFilePage, DownloadsIndexStoreError>
DownloadsIndexStore::pageRecords(const DownloadFileFilter& filter, const std::optional<DownloadFileCursor>& after,
                                 int limit)
{
    // A limit of 0 or less becomes 1, so a page always asks for at least one record and the cursor
    // has a last row to point to.
    const int clamped = std::clamp(limit, 1, pageLimitMaximum);
    const auto phrase = prefilterPhrase(filter);
    if (!phrase)
        return std::unexpected(phrase.error());
    const Predicate predicate = predicateSql(filter, *phrase);
    QList<IndexedDownloadFile> rows;
    const qsizetype wanted = clamped + 1; // one more row tells whether a next page exists
    for (const bool dated : {true, false}) {
        if (dated && after && !after->modificationDate)
            continue; // the cursor is already among the undated files
        Predicate segment = segmentSql(filter, predicate, dated, after, *phrase);
        // Asks only for what is still lacking. With a limit of 50, wanted is 51; if the dated
        // segment gives 30 rows, the undated one is asked for at most 21.
        segment.bindings << std::int64_t(wanted - rows.size());
        auto segmentRows = records(segment.sql, segment.bindings);
        if (!segmentRows)
            return std::unexpected(segmentRows.error());
        rows.append(std::move(*segmentRows));
        // Enough dated rows make the undated query unnecessary.
        if (rows.size() >= wanted)
            break;
    }

    DownloadFilePage result;
    result.records = std::move(rows);
    // With a limit of 50, a 51st row proves that more follow. It is removed and the cursor is
    // taken from the 50th, so the next page begins with the removed row. With 50 rows or fewer
    // there is no cursor, which marks the last page.
    if (result.records.size() > clamped) {
        result.records.removeLast();
        const IndexedDownloadFile& last = result.records.constLast();
        // If the last row is undated, so is the cursor, and the next call then skips the dated
        // segment.
        result.nextCursor = DownloadFileCursor{last.modificationDate, last.id};
    }
    return result;
}

std::expected<bool, DownloadsIndexStoreError> DownloadsIndexStore::isInitialized()
{
    auto statement = prepare(QStringLiteral("SELECT value FROM index_metadata WHERE key = 'initialized';"));
    if (!statement)
        return std::unexpected(statement.error());
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    // A missing key and any value other than "1" both count as not initialized.
    return *hasRow && statement->columnText(0) == u"1";
}

// Asks whether the table holds any row at all, present or not, so an index with only unavailable
// files is not empty. EXISTS stops at the first row and spares a full count.
std::expected<bool, DownloadsIndexStoreError> DownloadsIndexStore::isEmpty()
{
    auto statement = prepare(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM indexed_files);"));
    if (!statement)
        return std::unexpected(statement.error());
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    return *hasRow && statement->columnInt64(0) != 0;
}

std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError> DownloadsIndexStore::currentRecords()
{
    // The unary plus leaves the value alone but keeps SQLite from using an index on is_present, so
    // the table is read straight through. No order is asked for, and callers must not count on
    // one.
    return records(DownloadsIndexRows::selectColumns() + QStringLiteral("WHERE +is_present = 1;"), {});
}

// Reads the present rows of the scope, folder by folder and then sub-tree by sub-tree. The scope's
// two lists do not overlap, so no row is added twice.
std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError>
DownloadsIndexStore::currentRecords(const DownloadsIndexScope& scope)
{
    // Has to be settled first: the root's sub-tree is "", and the range built from it below would
    // run from "/" to "0" and miss the top-level items, whose folder text is empty.
    if (scope.coversWholeTree())
        return currentRecords();
    // Both reads are ranges of the (presence, folder) index: one folder's own items, or every
    // folder text that begins with the sub-tree's ("a/" up to, not including, "a0": "0" follows "/").
    const QString& folder = DownloadsIndexRows::folderExpressionSql();
    const QString ownItems = DownloadsIndexRows::selectColumns() + QStringLiteral("WHERE is_present = 1 AND ") +
                             folder + QStringLiteral(" = ?;");
    const QString subtreeItems = DownloadsIndexRows::selectColumns() + QStringLiteral("WHERE is_present = 1 AND ") +
                                 folder + QStringLiteral(" >= ? AND ") + folder + QStringLiteral(" < ?;");
    QList<IndexedDownloadFile> result;
    for (const QString& relativeFolder : scope.folders()) {
        auto rows = records(ownItems, {DownloadsIndexRows::folderKey(relativeFolder)});
        if (!rows)
            return std::unexpected(rows.error());
        result.append(std::move(*rows));
    }
    for (const QString& subtree : scope.subtrees()) {
        // For "a/b" the range runs from "a/b/" to "a/b0". It takes in "a/b/" and "a/b/c/" but not
        // "a/bc/", because "c" sorts after "0".
        auto rows = records(subtreeItems, {subtree + u'/', subtree + u'0'});
        if (!rows)
            return std::unexpected(rows.error());
        result.append(std::move(*rows));
    }
    return result;
}

// Reads the time of the last pass. A missing key gives an empty optional, and decode() then keeps
// the time stored in each row.
std::expected<std::optional<QDateTime>, DownloadsIndexStoreError> DownloadsIndexStore::passStamp()
{
    auto statement = prepare(QStringLiteral("SELECT value FROM index_metadata WHERE key = ?;"));
    if (!statement)
        return std::unexpected(statement.error());
    const QList<SqliteBinding> key{DownloadsIndexRows::passStampKey()};
    if (auto bound = statement->bindAll(key); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    if (!*hasRow)
        return std::nullopt;
    bool valid = false;
    const qint64 milliseconds = statement->columnText(0).toLongLong(&valid);
    // Text that is not a whole number is an error and not a missing stamp, so records() fails as
    // well instead of showing older sighting times.
    if (!valid)
        return std::unexpected(DownloadsIndexStoreError::invalidRecord());
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// COALESCE takes the stored number if the key exists. Without the key the inner SELECT is NULL,
// and only then are the present rows counted.
std::expected<qint64, DownloadsIndexStoreError> DownloadsIndexStore::presentCount()
{
    // Kept by every pass; an index last written before passes kept it is counted.
    auto statement =
        prepare(QStringLiteral("SELECT COALESCE((SELECT CAST(value AS INTEGER) FROM index_metadata "
                               "WHERE key = ?), (SELECT COUNT(*) FROM indexed_files WHERE is_present = 1));"));
    if (!statement)
        return std::unexpected(statement.error());
    const QList<SqliteBinding> key{DownloadsIndexRows::presentCountKey()};
    if (auto bound = statement->bindAll(key); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    if (!statement)
        return std::unexpected(statement.error());
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    return *hasRow ? qint64(statement->columnInt64(0)) : 0;
}

} // namespace quorvel
