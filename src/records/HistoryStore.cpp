/*
 * Keeps the filing history in an SQLite database: records, the intents of filings not yet settled,
 * and the data needed to take filings back. Opening brings the schema up to date, and queries then
 * share one route: a filter becomes a WHERE clause with matching bindings, rows are stepped, and
 * decodeRow() rebuilds each record. The search index and the total count are maintained by
 * database triggers, so code that writes records does not touch them. Writes that belong together
 * run in one transaction, and failures of any layer come back as a HistoryStoreError.
 */
#include "records/HistoryStore.h"

#include "platform/PosixPath.h"
#include "records/ApplicationSupportFolder.h"
#include "records/FileTypeClassifier.h"
#include "records/FullTextPrefilter.h"
#include "records/HistoryExportEncoder.h"
#include "records/SqliteSchemaUpgrade.h"
#include "records/SqliteSearchPattern.h"
#include "records/SqliteTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using Kind = HistoryStoreError::Kind;

QString connectionClosed()
{
    return QCoreApplication::translate("HistoryStore", "连接已关闭。");
}

// decodeRow() reads these columns by position, so their order here, in decodeRow() and in the
// first ten columns of undoableFilings() must change together.
const QString recordColumns = QStringLiteral("SELECT id, file_name, source_path, destination_path, performed_at, "
                                             "succeeded,\n"
                                             "       error_message, file_category, trigger, operation_kind\n"
                                             "FROM history_records\n");
const QString searchTable = QStringLiteral("history_search");

// With a prefilter the candidate rowids drive the query: the time index would walk every row.
QString source(const std::optional<QString>& prefilterPhrase)
{
    // NOT INDEXED rules out the ordinary indexes but still allows lookup by rowid, which is what
    // the prefilter's "rowid IN" clause needs. The ORDER BY then has to sort the candidates.
    return prefilterPhrase ? QStringLiteral("FROM history_records NOT INDEXED\n")
                           : QStringLiteral("FROM history_records\n");
}

QString selectRecords(const std::optional<QString>& prefilterPhrase)
{
    QString sql = recordColumns;
    // Cuts the plain FROM line off the shared column list so that source() can supply the right
    // one. It relies on recordColumns ending in exactly this text.
    sql.chop(QStringLiteral("FROM history_records\n").size());
    return sql + source(prefilterPhrase);
}

HistoryStoreError failure(Kind kind, const SqliteError& error)
{
    return HistoryStoreError(kind, error.message);
}

// Every row the statement yields, each decoded; the first failing step or row ends it.
template <typename Row, typename Decode>
std::expected<QList<Row>, HistoryStoreError> collectRows(SqliteStatement& statement, Decode decode)
{
    // A step yields true for a row and false at the end. Rows gathered before a failure are
    // dropped, so the caller gets either the complete list or an error.
    QList<Row> rows;
    while (true) {
        const auto stepped = statement.step();
        if (!stepped)
            return std::unexpected(failure(Kind::step, stepped.error()));
        if (!*stepped)
            return rows;
        std::expected<Row, HistoryStoreError> row = decode(statement);
        if (!row)
            return std::unexpected(row.error());
        rows.append(std::move(*row));
    }
}

// Unix seconds exactly as stored; milliseconds are all a QDateTime holds.
double unixSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// OR IGNORE keeps the row already stored under the same id, while OR REPLACE puts the new one in
// its place. The eleven columns match the positions bound in bindRecord().
QString insertStatement(bool ignoreExisting)
{
    return QString::fromLatin1(ignoreExisting ? "INSERT OR IGNORE" : "INSERT OR REPLACE") +
           QStringLiteral(" INTO history_records (\n"
                          "    id, file_name, source_path, destination_path, performed_at, succeeded,\n"
                          "    error_message, file_category, classifier_version, trigger, operation_kind\n"
                          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
}

// The trigger is passed separately because an import stores a different one than the record
// carries.
std::expected<void, HistoryStoreError> bindRecord(SqliteStatement& statement, const OperationRecord& record,
                                                  HistoryOperationTrigger trigger)
{
    const auto check = [](const std::expected<void, SqliteError>& bound) -> std::expected<void, HistoryStoreError> {
        if (!bound)
            return std::unexpected(failure(Kind::bind, bound.error()));
        return {};
    };
    std::expected<void, HistoryStoreError> result;
    // The chain stops at the first bind that fails, and result then holds that error. Positions
    // are 1-based here, whereas the column reads in decodeRow() start at 0.
    if (!(result = check(statement.bindText(1, record.idText()))) ||
        !(result = check(statement.bindText(2, record.fileName))) ||
        !(result = check(statement.bindText(3, record.sourcePath))) ||
        !(result = check(statement.bindText(4, record.destinationPath))) ||
        !(result = check(statement.bindDouble(5, unixSeconds(record.performedAt)))) ||
        !(result = check(statement.bindInt64(6, record.succeeded ? 1 : 0))) ||
        !(result = check(record.errorMessage ? statement.bindText(7, *record.errorMessage) : statement.bindNull(7))) ||
        !(result = check(statement.bindText(8, rawValue(record.fileCategory)))) ||
        !(result = check(statement.bindInt64(9, FileTypeClassifier::version))) ||
        !(result = check(statement.bindText(10, rawValue(trigger)))) ||
        !(result = check(statement.bindText(11, rawValue(record.operationKind)))))
        return result;
    return {};
}

// Texts outside the known vocabularies make the row invalid instead of being mapped to a default.
// Since callers stop at the first bad row, a single such record fails the whole page or export.
std::expected<OperationRecord, HistoryStoreError> decodeRow(const SqliteStatement& row)
{
    const auto id = OperationRecord::parseUuid(row.columnText(0));
    const auto category = historyFileCategory(row.columnText(7));
    const auto trigger = historyOperationTrigger(row.columnText(8));
    const auto kind = historyOperationKind(row.columnText(9));
    if (!id || !category || !trigger || !kind)
        return std::unexpected(HistoryStoreError(Kind::invalidRecord));
    const double seconds = row.columnDouble(4);
    // llround() has no defined result for NaN or for values beyond its range, so such rows are
    // refused first. At the limit, 1e14 seconds are 1e17 milliseconds, well within 64 bits.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        return std::unexpected(HistoryStoreError(Kind::invalidRecord));
    std::optional<QString> errorMessage;
    if (!row.columnIsNull(6))
        errorMessage = row.columnText(6);
    return OperationRecord(*id, row.columnText(1), row.columnText(2), row.columnText(3),
                           QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc()),
                           row.columnInt64(5) != 0, std::move(errorMessage), *category, *trigger, *kind);
}

} // namespace

// For most kinds the message from SQLite is appended to a translated sentence; an unsupported
// schema names the version found instead, and an invalid record carries no detail. The final
// return is reached only by a value that is not an enumerator.
QString HistoryStoreError::description() const
{
    switch (kind) {
    case Kind::openDatabase:
        return QCoreApplication::translate("HistoryStoreError", "无法打开整理历史数据库：") + message;
    case Kind::execute:
        return QCoreApplication::translate("HistoryStoreError", "无法更新整理历史数据库：") + message;
    case Kind::prepare:
        return QCoreApplication::translate("HistoryStoreError", "无法准备整理历史查询：") + message;
    case Kind::bind:
        return QCoreApplication::translate("HistoryStoreError", "无法绑定整理历史查询参数：") + message;
    case Kind::step:
        return QCoreApplication::translate("HistoryStoreError", "无法读取或写入整理历史：") + message;
    case Kind::unsupportedSchema:
        return QCoreApplication::translate("HistoryStoreError", "整理历史数据库版本 %1 高于当前应用支持的版本。")
            .arg(version);
    case Kind::invalidRecord:
        return QCoreApplication::translate("HistoryStoreError", "整理历史中包含无法解析的记录。");
    }
    return message;
}

// The time index has the same columns and directions as the paging query's ORDER BY, so rows can
// be read from it in order without a sort. classifier_version is written with each record but is
// not among the columns read back into an OperationRecord.
QString HistoryStore::schemaScript()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS history_records (\n"
                          "    id TEXT PRIMARY KEY NOT NULL,\n"
                          "    file_name TEXT NOT NULL,\n"
                          "    source_path TEXT NOT NULL,\n"
                          "    destination_path TEXT NOT NULL,\n"
                          "    performed_at REAL NOT NULL,\n"
                          "    succeeded INTEGER NOT NULL CHECK (succeeded IN (0, 1)),\n"
                          "    error_message TEXT,\n"
                          "    file_category TEXT NOT NULL,\n"
                          "    classifier_version INTEGER NOT NULL,\n"
                          "    trigger TEXT NOT NULL,\n"
                          "    operation_kind TEXT NOT NULL\n"
                          ");\n"
                          "CREATE INDEX IF NOT EXISTS history_records_time\n"
                          "    ON history_records(performed_at DESC, id DESC);\n"
                          "CREATE INDEX IF NOT EXISTS history_records_outcome_time\n"
                          "    ON history_records(succeeded, performed_at DESC);\n"
                          "CREATE INDEX IF NOT EXISTS history_records_category_time\n"
                          "    ON history_records(file_category, performed_at DESC);\n"
                          "PRAGMA user_version = 1;");
}

// This script sets no user_version: open() runs it each time after the versioned steps, and IF NOT
// EXISTS makes repeating it harmless.
QString HistoryStore::filingIntentsScript()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS filing_intents (\n"
                          "    id TEXT PRIMARY KEY NOT NULL,\n"
                          "    file_name TEXT NOT NULL,\n"
                          "    source_path TEXT NOT NULL,\n"
                          "    source_identity TEXT NOT NULL,\n"
                          "    target_folder TEXT NOT NULL,\n"
                          "    file_category TEXT NOT NULL,\n"
                          "    trigger TEXT NOT NULL\n"
                          ");");
}

// The full-text table keeps only the index and takes its content from history_records, matched by
// rowid. Removing an entry therefore needs the 'delete' command with the old texts exactly as they
// were indexed; other values would leave the index inconsistent. The update trigger skips rows
// whose four texts did not change, and 'rebuild' indexes the records already present. The custom
// tokenizer must be registered on a connection before it uses this table. history_totals holds a
// single row, seeded with the current count, which lets its triggers update it without a WHERE
// clause.
QString HistoryStore::searchIndexScript()
{
    return QStringLiteral(
        "DROP TRIGGER IF EXISTS history_search_insert;\n"
        "DROP TRIGGER IF EXISTS history_search_delete;\n"
        "DROP TRIGGER IF EXISTS history_search_update;\n"
        "DROP TABLE IF EXISTS history_search;\n"
        "CREATE VIRTUAL TABLE history_search USING fts5(\n"
        "    file_name, source_path, destination_path, error_message,\n"
        "    content = 'history_records', tokenize = 'quorvel_bigram'\n"
        ");\n"
        "CREATE TRIGGER history_search_insert AFTER INSERT ON history_records BEGIN\n"
        "    INSERT INTO history_search(rowid, file_name, source_path, destination_path, error_message)\n"
        "    VALUES (new.rowid, new.file_name, new.source_path, new.destination_path, new.error_message);\n"
        "END;\n"
        "CREATE TRIGGER history_search_delete AFTER DELETE ON history_records BEGIN\n"
        "    INSERT INTO history_search(history_search, rowid, file_name, source_path, destination_path, "
        "error_message)\n"
        "    VALUES ('delete', old.rowid, old.file_name, old.source_path, old.destination_path, old.error_message);\n"
        "END;\n"
        "CREATE TRIGGER history_search_update AFTER UPDATE OF file_name, source_path, destination_path, error_message\n"
        "    ON history_records\n"
        "    WHEN old.file_name IS NOT new.file_name OR old.source_path IS NOT new.source_path\n"
        "      OR old.destination_path IS NOT new.destination_path OR old.error_message IS NOT new.error_message\n"
        "BEGIN\n"
        "    INSERT INTO history_search(history_search, rowid, file_name, source_path, destination_path, "
        "error_message)\n"
        "    VALUES ('delete', old.rowid, old.file_name, old.source_path, old.destination_path, old.error_message);\n"
        "    INSERT INTO history_search(rowid, file_name, source_path, destination_path, error_message)\n"
        "    VALUES (new.rowid, new.file_name, new.source_path, new.destination_path, new.error_message);\n"
        "END;\n"
        "INSERT INTO history_search(history_search) VALUES ('rebuild');\n"
        "CREATE TABLE history_totals (\n"
        "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
        "    record_count INTEGER NOT NULL\n"
        ");\n"
        "INSERT INTO history_totals SELECT 1, COUNT(*) FROM history_records;\n"
        "CREATE TRIGGER history_totals_insert AFTER INSERT ON history_records BEGIN\n"
        "    UPDATE history_totals SET record_count = record_count + 1;\n"
        "END;\n"
        "CREATE TRIGGER history_totals_delete AFTER DELETE ON history_records BEGIN\n"
        "    UPDATE history_totals SET record_count = record_count - 1;\n"
        "END;\n"
        "PRAGMA user_version = 3;");
}

// undone_by stays NULL until a filing is taken back and then holds the id of the undo's own
// record. The batch index serves undoableBatch(), which looks entries up by batch_id.
QString HistoryStore::undoScript()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS filing_undo (\n"
                          "    record_id TEXT PRIMARY KEY NOT NULL,\n"
                          "    item_identity TEXT NOT NULL,\n"
                          "    batch_id TEXT NOT NULL,\n"
                          "    is_folder INTEGER NOT NULL CHECK (is_folder IN (0, 1)),\n"
                          "    undone_by TEXT\n"
                          ");\n"
                          "CREATE INDEX IF NOT EXISTS filing_undo_batch ON filing_undo(batch_id);\n"
                          "CREATE TABLE IF NOT EXISTS taken_back_items (\n"
                          "    identity TEXT PRIMARY KEY NOT NULL,\n"
                          "    size INTEGER NOT NULL,\n"
                          "    modified_ns INTEGER NOT NULL\n"
                          ");\n"
                          "PRAGMA user_version = 4;");
}

// When the support folder cannot be determined there is no SQLite error to pass on, so the generic
// unknown message stands in for it.
std::expected<QString, HistoryStoreError> HistoryStore::defaultDatabasePath()
{
    const auto folder = ApplicationSupportFolder::path();
    if (!folder)
        return std::unexpected(HistoryStoreError(Kind::openDatabase, SqliteError::unknownMessage()));
    return *folder + QStringLiteral("/quorvel-history.sqlite");
}

std::expected<HistoryStore, HistoryStoreError> HistoryStore::openDefault()
{
    auto path = defaultDatabasePath();
    if (!path)
        return std::unexpected(path.error());
    return open(*path);
}

// Opens for reading and writing, creating the folder when it is missing. A store is returned only
// once every schema step has succeeded, so callers of this method can rely on all tables being
// there.
std::expected<HistoryStore, HistoryStoreError> HistoryStore::open(const QString& databasePath)
{
    const QString path = PosixPath::standardized(databasePath);
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return std::unexpected(HistoryStoreError(
            Kind::openDatabase, QCoreApplication::translate("HistoryStore", "无法创建文件夹“%1”。").arg(folder)));

    auto opened = SqliteConnection::open(path);
    if (!opened)
        return std::unexpected(failure(Kind::openDatabase, opened.error()));
    // From here on a failure drops the connection with the half-made store.
    HistoryStore store(path, std::move(*opened));
    // Each step pairs a version with the script whose last statement sets user_version to it: 1,
    // then 3, then 4 for undoScript(), which schemaVersion has to match. A new step needs its own
    // version at both places.
    const QList<SqliteSchemaUpgrade::Step> steps{
        {1, schemaScript()}, {3, searchIndexScript()}, {schemaVersion, undoScript()}};
    if (auto ready = SqliteSchemaUpgrade::apply(store.m_connection, steps, path); !ready) {
        using Failure = SqliteSchemaUpgrade::Failure;
        switch (ready.error().kind) {
        case Failure::Kind::unsupportedVersion:
            return std::unexpected(
                HistoryStoreError(Kind::unsupportedSchema, QString(), qint32(ready.error().version)));
        case Failure::Kind::step:
            return std::unexpected(failure(Kind::step, ready.error().error));
        case Failure::Kind::execute:
            return std::unexpected(failure(Kind::execute, ready.error().error));
        }
    }
    if (auto made = store.m_connection.execute(filingIntentsScript()); !made)
        return std::unexpected(failure(Kind::execute, made.error()));
    // Set only now because it makes count() and prefilterPhrase() use history_totals and
    // history_search, which exist only after the steps have run.
    store.m_hasCurrentSchema = true;
    return store;
}

// Creates no folder and upgrades nothing, so an older database is read as it is. A version above
// schemaVersion, or a negative one, is refused because its tables may not have the expected shape.
std::expected<HistoryStore, HistoryStoreError> HistoryStore::openReadOnly(const QString& databasePath)
{
    const QString path = PosixPath::standardized(databasePath);
    auto opened = SqliteConnection::openReadOnly(path);
    if (!opened)
        return std::unexpected(failure(Kind::openDatabase, opened.error()));
    HistoryStore store(path, std::move(*opened));
    // Waits up to three seconds for a lock held by another connection, instead of failing at once
    // while something else is writing.
    if (auto executed = store.m_connection.execute(QStringLiteral("PRAGMA busy_timeout = 3000;")); !executed)
        return std::unexpected(failure(Kind::execute, executed.error()));
    auto version = store.m_connection.userVersion();
    if (!version)
        return std::unexpected(failure(Kind::step, version.error()));
    if (*version > schemaVersion || *version < 0)
        return std::unexpected(HistoryStoreError(Kind::unsupportedSchema, QString(), qint32(*version)));
    // The search table and the totals arrive with version 3. A version 1 file therefore falls back
    // to LIKE without a prefilter and to counting rows, while a version 3 file uses both even
    // though it lacks the undo tables.
    store.m_hasCurrentSchema = *version >= 3;
    return store;
}

// Nearly every query goes through here, so a closed connection is reported as an openDatabase
// error before SQLite is asked. The returned statement belongs to the caller.
std::expected<SqliteStatement, HistoryStoreError> HistoryStore::prepare(const QString& sql)
{
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto statement = m_connection.prepare(sql);
    if (!statement)
        return std::unexpected(failure(Kind::prepare, statement.error()));
    return std::move(*statement);
}

std::expected<void, HistoryStoreError> HistoryStore::insert(const OperationRecord& record, bool ignoreExisting)
{
    return insertRows({record}, ignoreExisting, record.trigger);
}

// Opens no transaction of its own: insertAll(), settleFilingIntents() and recordUndo() wrap it in
// theirs. A failure midway leaves the earlier rows written unless such a caller rolls them back.
// Without a given trigger each record keeps its own.
std::expected<void, HistoryStoreError> HistoryStore::insertRows(const QList<OperationRecord>& records,
                                                                bool ignoreExisting,
                                                                std::optional<HistoryOperationTrigger> trigger)
{
    if (records.isEmpty())
        return {};
    // One statement for the whole batch.
    auto statement = prepare(insertStatement(ignoreExisting));
    if (!statement)
        return std::unexpected(statement.error());
    for (const OperationRecord& record : records) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset. Bound
        // values survive a reset, which is why bindRecord() binds NULL explicitly for a missing
        // error message instead of skipping the position.
        statement->reset();
        if (auto bound = bindRecord(*statement, record, trigger.value_or(record.trigger)); !bound)
            return bound;
        if (auto stepped = statement->run(); !stepped)
            return std::unexpected(failure(Kind::step, stepped.error()));
    }
    return {};
}

// Writes all the records or none. An empty list counts as success and is answered before the
// connection is checked, so it succeeds even on a closed store.
std::expected<void, HistoryStoreError> HistoryStore::insertAll(const QList<OperationRecord>& records,
                                                               bool ignoreExisting,
                                                               std::optional<HistoryOperationTrigger> trigger)
{
    if (records.isEmpty())
        return {};
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto transaction = SqliteTransaction::begin(m_connection);
    if (!transaction)
        return std::unexpected(failure(Kind::execute, transaction.error()));
    // The transaction rolls back on every early return.
    if (auto inserted = insertRows(records, ignoreExisting, trigger); !inserted)
        return inserted;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(failure(Kind::execute, committed.error()));
    return {};
}

// Notes planned filings under their ids; each stays in the table until settleFilingIntents()
// deletes it. Recording an id again replaces the earlier intent, and a failure on any intent
// leaves none of this call's intents stored.
std::expected<void, HistoryStoreError> HistoryStore::recordFilingIntents(const QList<FilingIntent>& intents)
{
    if (intents.isEmpty())
        return {};
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto transaction = SqliteTransaction::begin(m_connection);
    if (!transaction)
        return std::unexpected(failure(Kind::execute, transaction.error()));
    auto statement = prepare(QStringLiteral("INSERT OR REPLACE INTO filing_intents (id, file_name, source_path, "
                                            "source_identity, target_folder, file_category, trigger)\n"
                                            "VALUES (?, ?, ?, ?, ?, ?, ?);"));
    if (!statement)
        return std::unexpected(statement.error());
    for (const FilingIntent& intent : intents) {
        statement->reset();
        // The values must follow the column list of the statement above, since bindAll() receives
        // them by position only.
        const QList<Binding> values{OperationRecord::uuidText(intent.id),
                                    intent.fileName,
                                    intent.sourcePath,
                                    intent.sourceIdentity,
                                    intent.targetFolderPath,
                                    rawValue(intent.fileCategory),
                                    rawValue(intent.trigger)};
        if (auto bound = statement->bindAll(std::span<const Binding>(values.constData(), values.size())); !bound)
            return std::unexpected(failure(Kind::bind, bound.error()));
        if (auto stepped = statement->run(); !stepped)
            return std::unexpected(failure(Kind::step, stepped.error()));
    }
    // Releases the statement before the commit, so that none is left open on the connection when
    // the transaction ends.
    statement->finalize();
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(failure(Kind::execute, committed.error()));
    return {};
}

// Stores results, undo entries and the removal of the intents in one transaction, so an intent
// disappears only together with the write of its outcome. Undo entries have to accompany records
// or intents: with both of those lists empty the method returns before looking at them. Intent ids
// that match no row are no error, because the DELETE then simply affects nothing.
std::expected<void, HistoryStoreError> HistoryStore::settleFilingIntents(const QList<OperationRecord>& records,
                                                                         const QList<QUuid>& intentIds,
                                                                         const QList<FilingUndoEntry>& undoEntries)
{
    if (records.isEmpty() && intentIds.isEmpty())
        return {};
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto transaction = SqliteTransaction::begin(m_connection);
    if (!transaction)
        return std::unexpected(failure(Kind::execute, transaction.error()));
    if (auto inserted = insertRows(records, false, std::nullopt); !inserted)
        return inserted;
    if (auto kept = insertUndoEntries(undoEntries); !kept)
        return kept;
    // The statement lives inside this block and is gone by the time the transaction commits.
    if (!intentIds.isEmpty()) {
        auto statement = prepare(QStringLiteral("DELETE FROM filing_intents WHERE id = ?;"));
        if (!statement)
            return std::unexpected(statement.error());
        for (const QUuid& id : intentIds) {
            statement->reset();
            if (auto bound = statement->bindText(1, OperationRecord::uuidText(id)); !bound)
                return std::unexpected(failure(Kind::bind, bound.error()));
            if (auto stepped = statement->run(); !stepped)
                return std::unexpected(failure(Kind::step, stepped.error()));
        }
    }
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(failure(Kind::execute, committed.error()));
    return {};
}

// Lists the intents not yet settled, in the order in which they were stored. One intent with an
// unreadable id, category or trigger fails the whole call.
std::expected<QList<FilingIntent>, HistoryStoreError> HistoryStore::filingIntents()
{
    auto statement = prepare(QStringLiteral("SELECT id, file_name, source_path, source_identity, target_folder, "
                                            "file_category, trigger FROM filing_intents ORDER BY rowid;"));
    if (!statement)
        return std::unexpected(statement.error());
    return collectRows<FilingIntent>(
        *statement, [](SqliteStatement& row) -> std::expected<FilingIntent, HistoryStoreError> {
            const auto id = OperationRecord::parseUuid(row.columnText(0));
            const auto category = historyFileCategory(row.columnText(5));
            const auto trigger = historyOperationTrigger(row.columnText(6));
            if (!id || !category || !trigger)
                return std::unexpected(HistoryStoreError(Kind::invalidRecord));
            return FilingIntent{*id,       row.columnText(1), row.columnText(2), row.columnText(3), row.columnText(4),
                                *category, *trigger};
        });
}

// Replaces an existing record with the same id; each record's own trigger is stored.
std::expected<void, HistoryStoreError> HistoryStore::append(const QList<OperationRecord>& records)
{
    return insertAll(records, false, std::nullopt);
}

// Existing ids are left alone, so importing the same records twice adds nothing the second time.
// Every imported row is stored with the legacyImport trigger, whatever trigger the record carries.
std::expected<void, HistoryStoreError> HistoryStore::importLegacyRecords(const QList<OperationRecord>& records)
{
    return insertAll(records, true, HistoryOperationTrigger::legacyImport);
}

// Builds the clauses and their bindings side by side: each placeholder added to the text needs its
// value appended in the same order, because bindAll() works by position. A filter that restricts
// nothing gives an empty text without WHERE. The prefilter clause is an addition to the LIKE
// clause, not a replacement for it.
HistoryStore::Predicate HistoryStore::predicateSQL(const HistoryFilter& filter,
                                                   const std::optional<HistoryCursor>& cursor,
                                                   const std::optional<QString>& prefilterPhrase)
{
    Predicate predicate;
    QStringList clauses;
    if (prefilterPhrase) {
        clauses.append(FullTextPrefilter::rowidSubquery(searchTable));
        predicate.bindings.append(*prefilterPhrase);
    }
    if (const auto pattern = sqliteContainsPattern(filter.searchText)) {
        clauses.append(QStringLiteral("(LOWER(file_name) LIKE ? ESCAPE '\\' OR LOWER(source_path) LIKE ? ESCAPE '\\' "
                                      "OR LOWER(destination_path) LIKE ? ESCAPE '\\' OR "
                                      "LOWER(COALESCE(error_message, '')) LIKE ? ESCAPE '\\')"));
        // The same pattern is bound four times, once for each searched column.
        for (int i = 0; i < 4; ++i)
            predicate.bindings.append(*pattern);
    }
    if (filter.outcome == HistoryOutcomeFilter::succeeded)
        clauses.append(QStringLiteral("succeeded = 1"));
    else if (filter.outcome == HistoryOutcomeFilter::failed)
        clauses.append(QStringLiteral("succeeded = 0"));
    if (filter.category) {
        clauses.append(QStringLiteral("file_category = ?"));
        predicate.bindings.append(rawValue(*filter.category));
    }
    if (filter.operationKind) {
        clauses.append(QStringLiteral("operation_kind = ?"));
        predicate.bindings.append(rawValue(*filter.operationKind));
    }
    if (cursor) {
        // The leading range term is implied by the rest; it lets SQLite seek into the time index
        // instead of scanning every newer row, so a deep page costs what the first one does.
        clauses.append(QStringLiteral("performed_at <= ? AND (performed_at < ? OR (performed_at = ? AND id < ?))"));
        // Three placeholders take the instant and the fourth the id. With the cursor at 100.0 and
        // id "b", a row at 100.0 with id "a" is still to come, one with id "c" was already shown,
        // and a row at 99.5 qualifies by its time alone.
        for (int i = 0; i < 3; ++i)
            predicate.bindings.append(cursor->performedAtUnixSeconds);
        predicate.bindings.append(OperationRecord::uuidText(cursor->id));
    }
    if (!clauses.isEmpty())
        predicate.sql = QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "));
    return predicate;
}

// Decides whether a search goes through the full-text table. No phrase means the plain LIKE query:
// because the schema is too old, the strategy is plain, the text is too short, or too many rows
// match. An error is returned only when the check itself fails.
std::expected<std::optional<QString>, HistoryStoreError> HistoryStore::prefilterPhrase(const HistoryFilter& filter)
{
    if (!m_hasCurrentSchema || m_searchStrategy == SubstringSearchStrategy::plain)
        return std::nullopt;
    auto phrase = FullTextPrefilter::phrase(filter.searchText);
    // The prefiltered strategy takes the phrase as it is, without first counting how many rows it
    // names.
    if (!phrase || m_searchStrategy == SubstringSearchStrategy::prefiltered)
        return phrase;
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto selective = FullTextPrefilter::isSelective(m_connection, searchTable, *phrase);
    if (!selective)
        return std::unexpected(failure(Kind::step, selective.error()));
    if (!*selective)
        return std::nullopt;
    return phrase;
}

std::expected<qint64, HistoryStoreError> HistoryStore::count(const HistoryFilter& filter)
{
    // The total of every record is kept by triggers: the recent list asks for it after every
    // insert, and counting a long history row by row each time would slow filing down with it.
    const bool everyRecord = filter.searchText.trimmed().isEmpty() && filter.outcome == HistoryOutcomeFilter::all &&
                             !filter.category && !filter.operationKind;
    // The filter is tested for being neutral because history_totals knows only the overall number;
    // any restriction needs the counting query below.
    if (everyRecord && m_hasCurrentSchema) {
        auto statement = prepare(QStringLiteral("SELECT record_count FROM history_totals WHERE id = 1;"));
        if (!statement)
            return std::unexpected(statement.error());
        auto row = statement->step();
        if (!row)
            return std::unexpected(failure(Kind::step, row.error()));
        return *row ? statement->columnInt64(0) : 0;
    }
    const auto phrase = prefilterPhrase(filter);
    if (!phrase)
        return std::unexpected(phrase.error());
    // The same phrase goes into both predicateSQL() and source(): the first adds the rowid clause,
    // the second the FROM line that fits it.
    const Predicate predicate = predicateSQL(filter, std::nullopt, *phrase);
    auto statement = prepare(QStringLiteral("SELECT COUNT(*) ") + source(*phrase) + predicate.sql + u';');
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(predicate.bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    auto row = statement->step();
    if (!row)
        return std::unexpected(failure(Kind::step, row.error()));
    return *row ? statement->columnInt64(0) : 0;
}

// Reads one page after the cursor, or the first page without one. The limit is forced into the
// range from 1 to maximumPageSize, so 0 or a negative value still reads one row. totalCount is
// left at 0 here; page() fills it in.
std::expected<HistoryPage, HistoryStoreError>
HistoryStore::pageRecords(const HistoryFilter& filter, const std::optional<HistoryCursor>& after, int limit)
{
    const int clamped = std::clamp(limit, 1, maximumPageSize);
    const auto phrase = prefilterPhrase(filter);
    if (!phrase)
        return std::unexpected(phrase.error());
    Predicate predicate = predicateSQL(filter, after, *phrase);
    // LIMIT is the last placeholder in the query, so its value has to be appended after all those
    // of the predicate.
    predicate.bindings.append(std::int64_t{clamped + 1}); // one more row tells whether a next page exists
    auto statement = prepare(selectRecords(*phrase) + predicate.sql +
                             QStringLiteral("\nORDER BY performed_at DESC, id DESC LIMIT ?;"));
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(predicate.bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));

    HistoryPage page;
    // The stored seconds are kept beside the decoded records because a QDateTime holds only
    // milliseconds; a cursor taken from the record could repeat or skip rows with a finer instant.
    // Two values suffice, for the newest row read and the one before it.
    double lastSeconds = 0;
    double previousSeconds = 0;
    while (true) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(failure(Kind::step, row.error()));
        if (!*row)
            break;
        auto record = decodeRow(*statement);
        if (!record)
            return std::unexpected(record.error());
        previousSeconds = lastSeconds;
        lastSeconds = statement->columnDouble(4);
        page.records.append(std::move(*record));
    }
    // With a limit of 50 and 51 rows read, lastSeconds belongs to row 51 and previousSeconds to
    // row 50. Row 51 is dropped, and the cursor names row 50, so the next page begins with row 51
    // again. As the limit is at least 1, a row remains after the removal.
    if (page.records.size() > clamped) {
        page.records.removeLast();
        page.nextCursor = HistoryCursor{previousSeconds, page.records.last().id};
    }
    return page;
}

// The total is counted without the cursor, so it covers the whole filter and not just the rows
// after the current position.
std::expected<HistoryPage, HistoryStoreError> HistoryStore::page(const HistoryFilter& filter,
                                                                 const std::optional<HistoryCursor>& after, int limit)
{
    auto total = count(filter);
    if (!total)
        return std::unexpected(total.error());
    auto page = pageRecords(filter, after, limit);
    if (!page)
        return std::unexpected(page.error());
    page->totalCount = *total;
    return page;
}

// Streams every matching record to a file, newest first, and returns how many were written. Rows
// are encoded as they are read, so memory use does not grow with the length of the history. The
// destination is replaced only by the commit at the end; any failure before that leaves an
// existing file there as it was.
std::expected<qint64, HistoryExportError> HistoryStore::exportRecords(const HistoryFilter& filter,
                                                                      const QString& destinationPath,
                                                                      HistoryExportFormat format,
                                                                      const ExportProgress& progress)
{
    const auto storeFailure = [](HistoryStoreError error) {
        return std::unexpected(HistoryExportError{std::move(error)});
    };
    // No prefilter is used here: the export walks the records in time order with the LIKE clause
    // alone. The statement is prepared and bound before the file is opened, so a faulty query
    // creates no temporary file.
    const Predicate predicate = predicateSQL(filter, std::nullopt);
    auto statement = prepare(recordColumns + predicate.sql + QStringLiteral("\nORDER BY performed_at DESC, id DESC;"));
    if (!statement)
        return storeFailure(statement.error());
    if (auto bound = statement->bindAll(predicate.bindings); !bound)
        return storeFailure(failure(Kind::bind, bound.error()));

    // The temporary file lies in the destination's own folder, so the final rename never crosses
    // file systems; an uncommitted QSaveFile removes it on every early return.
    QSaveFile file(destinationPath);
    const auto fileFailure = [&destinationPath](QString reason) {
        return std::unexpected(
            HistoryExportError{DurableFile::Failure{DurableFile::Failure::Step::write, destinationPath, reason}});
    };
    // The destination's folder refused it; the database is not at fault.
    if (!file.open(QIODevice::WriteOnly))
        return fileFailure(
            QCoreApplication::translate("HistoryStore", "无法创建临时导出文件（%1）").arg(file.errorString()));
    // write() returns -1 on an error, so comparing with the expected size catches a failed as well
    // as a partial write.
    const auto write = [&file](const QByteArray& bytes) { return file.write(bytes) == bytes.size(); };

    HistoryExportEncoder encoder(format);
    if (!write(encoder.preamble()))
        return fileFailure(file.errorString());
    qint64 written = 0;
    while (true) {
        auto row = statement->step();
        if (!row)
            return storeFailure(failure(Kind::step, row.error()));
        if (!*row)
            break;
        auto record = decodeRow(*statement);
        if (!record)
            return storeFailure(record.error());
        // A record that cannot be encoded ends the whole export instead of being left out, so the
        // file does not silently lack a row.
        const auto bytes = encoder.record(*record);
        if (!bytes)
            return storeFailure(
                HistoryStoreError(Kind::execute, QCoreApplication::translate("HistoryStore", "无法编码导出内容。")));
        if (!write(*bytes))
            return fileFailure(file.errorString());
        ++written;
        // Progress is reported only at multiples of the interval, so the last call can be lower
        // than the final count; the return value is the full number.
        if (progress && written % exportProgressInterval == 0)
            progress(written);
    }
    // The query is finished once the last row is written, so the statement need not stay open
    // while the file is completed and put in place.
    statement->finalize();
    if (!write(encoder.epilogue()))
        return fileFailure(file.errorString());
    if (auto committed = DurableFile::commit(file, destinationPath); !committed)
        return std::unexpected(HistoryExportError{committed.error()});
    return written;
}

// --- Taking filings back ----------------------------------------------------------------------

std::expected<void, HistoryStoreError> HistoryStore::runStatement(const QString& sql, const QList<Binding>& bindings)
{
    // For one-off statements that return no rows. It joins a transaction the caller has open, as
    // in recordUndo(); otherwise SQLite commits the statement on its own.
    auto statement = prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    if (auto stepped = statement->run(); !stepped)
        return std::unexpected(failure(Kind::step, stepped.error()));
    return {};
}

// Relies on the caller's transaction, so the entries are stored together with their records.
// Replacing an entry resets undone_by to NULL, which makes that filing available for undoing
// again.
std::expected<void, HistoryStoreError> HistoryStore::insertUndoEntries(const QList<FilingUndoEntry>& entries)
{
    if (entries.isEmpty())
        return {};
    auto statement = prepare(QStringLiteral("INSERT OR REPLACE INTO filing_undo (record_id, item_identity, batch_id, "
                                            "is_folder, undone_by) VALUES (?, ?, ?, ?, NULL);"));
    if (!statement)
        return std::unexpected(statement.error());
    for (const FilingUndoEntry& entry : entries) {
        statement->reset();
        const QList<Binding> values{OperationRecord::uuidText(entry.recordId), entry.itemIdentity,
                                    OperationRecord::uuidText(entry.batchId), std::int64_t{entry.isFolder ? 1 : 0}};
        if (auto bound = statement->bindAll(values); !bound)
            return std::unexpected(failure(Kind::bind, bound.error()));
        if (auto stepped = statement->run(); !stepped)
            return std::unexpected(failure(Kind::step, stepped.error()));
    }
    return {};
}

// The condition is pasted into the SQL, so it must be fixed text using the aliases u and r, with
// all values passed as bindings. The join leaves out undo entries whose history record no longer
// exists.
std::expected<QList<UndoableFiling>, HistoryStoreError> HistoryStore::undoableFilings(const QString& condition,
                                                                                      const QList<Binding>& bindings)
{
    auto statement = prepare(QStringLiteral("SELECT r.id, r.file_name, r.source_path, r.destination_path, "
                                            "r.performed_at, r.succeeded, r.error_message, r.file_category, "
                                            "r.trigger, r.operation_kind, u.item_identity, u.batch_id, u.is_folder, "
                                            "u.undone_by\n"
                                            "FROM filing_undo AS u JOIN history_records AS r ON r.id = u.record_id\n") +
                             condition + u';');
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    return collectRows<UndoableFiling>(
        *statement, [](SqliteStatement& row) -> std::expected<UndoableFiling, HistoryStoreError> {
            // The first ten columns are laid out as decodeRow() expects; the undo entry's own
            // columns follow at 10 to 13.
            auto record = decodeRow(row);
            const auto batch = OperationRecord::parseUuid(row.columnText(11));
            if (!record || !batch)
                return std::unexpected(HistoryStoreError(Kind::invalidRecord));
            std::optional<QUuid> undoneBy;
            if (!row.columnIsNull(13)) {
                undoneBy = OperationRecord::parseUuid(row.columnText(13));
                if (!undoneBy)
                    return std::unexpected(HistoryStoreError(Kind::invalidRecord));
            }
            // Braced initialisers are evaluated from left to right, so record->id is copied before
            // the record is moved from. Putting the record first would break that order.
            return UndoableFiling{FilingUndoEntry{record->id, row.columnText(10), *batch, row.columnInt64(12) != 0},
                                  std::move(*record), undoneBy};
        });
}

// record_id is the primary key, so at most one row can match. A filing already taken back is
// returned too, with the undoing record's id set, and callers have to check for that.
std::expected<std::optional<UndoableFiling>, HistoryStoreError> HistoryStore::undoableFiling(const QUuid& recordId)
{
    auto found = undoableFilings(QStringLiteral("WHERE u.record_id = ?"), {OperationRecord::uuidText(recordId)});
    if (!found)
        return std::unexpected(found.error());
    if (found->isEmpty())
        return std::nullopt;
    return found->constFirst();
}

// Returns the entries of a batch that have not been taken back, in the order in which they were
// stored; those already undone are left out.
std::expected<QList<UndoableFiling>, HistoryStoreError> HistoryStore::undoableBatch(const QUuid& batchId)
{
    return undoableFilings(QStringLiteral("WHERE u.batch_id = ? AND u.undone_by IS NULL ORDER BY u.rowid"),
                           {OperationRecord::uuidText(batchId)});
}

// "Last" means the undo entry stored most recently, by rowid, and not the latest performed_at.
// Entries whose record failed or that were already taken back are passed over.
std::expected<std::optional<UndoableFiling>, HistoryStoreError> HistoryStore::lastUndoableFiling()
{
    auto found = undoableFilings(
        QStringLiteral("WHERE u.undone_by IS NULL AND r.succeeded = 1 ORDER BY u.rowid DESC LIMIT 1"), {});
    if (!found)
        return std::unexpected(found.error());
    if (found->isEmpty())
        return std::nullopt;
    return found->constFirst();
}

// Gives the successful folder migrations from the instant on, including one at exactly that time.
// They come oldest first, the opposite of a history page, with the id deciding between equal
// times.
std::expected<QList<OperationRecord>, HistoryStoreError> HistoryStore::migrationsSince(const QDateTime& instant)
{
    auto statement =
        prepare(recordColumns + QStringLiteral("WHERE operation_kind = ? AND succeeded = 1 AND performed_at >= ?\n"
                                               "ORDER BY performed_at, id;"));
    if (!statement)
        return std::unexpected(statement.error());
    const QList<Binding> values{rawValue(HistoryOperationKind::managedFolderMigration), unixSeconds(instant)};
    if (auto bound = statement->bindAll(values); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    return collectRows<OperationRecord>(*statement, [](SqliteStatement& row) { return decodeRow(row); });
}

// Stores the undo as a history record of its own and marks the original filing in the same
// transaction, so a successful undo is not on record while its filing still counts as undoable.
std::expected<void, HistoryStoreError> HistoryStore::recordUndo(const OperationRecord& undoRecord,
                                                                const QUuid& filingRecordId)
{
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto transaction = SqliteTransaction::begin(m_connection);
    if (!transaction)
        return std::unexpected(failure(Kind::execute, transaction.error()));
    if (auto inserted = insertRows({undoRecord}, false, std::nullopt); !inserted)
        return inserted;
    // A failed attempt is kept in the history but leaves undone_by empty, so the filing can be
    // tried again.
    if (undoRecord.succeeded) {
        if (auto marked = runStatement(QStringLiteral("UPDATE filing_undo SET undone_by = ? WHERE record_id = ?;"),
                                       {undoRecord.idText(), OperationRecord::uuidText(filingRecordId)});
            !marked)
            return marked;
    }
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(failure(Kind::execute, committed.error()));
    return {};
}

// The order is that of storing. Remembering a known identity again replaces its row, and as the
// new row gets a fresh rowid, the item moves to the end of this list.
std::expected<QList<TakenBackItem>, HistoryStoreError> HistoryStore::takenBackItems()
{
    auto statement =
        prepare(QStringLiteral("SELECT identity, size, modified_ns FROM taken_back_items ORDER BY rowid;"));
    if (!statement)
        return std::unexpected(statement.error());
    return collectRows<TakenBackItem>(
        *statement, [](SqliteStatement& row) -> std::expected<TakenBackItem, HistoryStoreError> {
            return TakenBackItem{row.columnText(0), row.columnInt64(1), row.columnInt64(2)};
        });
}

// Identity is the key: a second call for the same item overwrites its size and modification time.
std::expected<void, HistoryStoreError> HistoryStore::rememberTakenBackItem(const TakenBackItem& item)
{
    return runStatement(
        QStringLiteral("INSERT OR REPLACE INTO taken_back_items (identity, size, modified_ns) VALUES (?, ?, ?);"),
        {item.identity, item.size, item.modifiedNanoseconds});
}

// An empty list means forget everything, not nothing, so a caller with a computed list has to
// handle the empty case before calling. Otherwise the given identities are removed in one
// transaction, all or none, and unknown ones have no effect.
std::expected<void, HistoryStoreError> HistoryStore::forgetTakenBackItems(const QStringList& identities)
{
    if (identities.isEmpty())
        return runStatement(QStringLiteral("DELETE FROM taken_back_items;"), {});
    if (!m_connection.isOpen())
        return std::unexpected(HistoryStoreError(Kind::openDatabase, connectionClosed()));
    auto transaction = SqliteTransaction::begin(m_connection);
    if (!transaction)
        return std::unexpected(failure(Kind::execute, transaction.error()));
    for (const QString& identity : identities)
        if (auto forgotten =
                runStatement(QStringLiteral("DELETE FROM taken_back_items WHERE identity = ?;"), {identity});
            !forgotten)
            return forgotten;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(failure(Kind::execute, committed.error()));
    return {};
}

} // namespace quorvel
