#include "records/DownloadsIndexStore.h"

#include "records/SqliteSearchPattern.h"

#include "platform/PosixPath.h"
#include "records/ApplicationSupportFolder.h"
#include "records/DownloadsIndexRows.h"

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

constexpr int supportedSchemaVersion = 1;

struct Predicate
{
    QString sql;
    QList<SqliteBinding> bindings;
};

Predicate predicateSql(const DownloadFileFilter& filter, const std::optional<DownloadFileCursor>& cursor)
{
    QStringList clauses;
    Predicate predicate;
    if (const auto pattern = sqliteContainsPattern(filter.searchText)) {
        clauses.append(
            QStringLiteral("(LOWER(file_name) LIKE ? ESCAPE '\\' OR LOWER(relative_path) LIKE ? ESCAPE '\\')"));
        predicate.bindings << *pattern << *pattern;
    }
    if (filter.category) {
        clauses.append(QStringLiteral("file_category = ?"));
        predicate.bindings << rawValue(*filter.category);
    }
    if (filter.presence == DownloadFilePresenceFilter::current)
        clauses.append(QStringLiteral("is_present = 1"));
    else if (filter.presence == DownloadFilePresenceFilter::unavailable)
        clauses.append(QStringLiteral("is_present = 0"));
    if (cursor) {
        const QString sign = filter.modificationSortOrder == DownloadFileModificationSortOrder::newestFirst
                                 ? QStringLiteral("<")
                                 : QStringLiteral(">");
        const QString id = DownloadsIndexRows::idText(cursor->id);
        if (!cursor->modificationDate) {
            clauses.append(QStringLiteral("(modification_date IS NULL AND id ") + sign + QStringLiteral(" ?)"));
            predicate.bindings << id;
        } else {
            clauses.append(QStringLiteral("(modification_date IS NULL OR modification_date ") + sign +
                           QStringLiteral(" ? OR (modification_date = ? AND id ") + sign + QStringLiteral(" ?))"));
            const double seconds = DownloadsIndexRows::unixSeconds(*cursor->modificationDate);
            predicate.bindings << seconds << seconds << id;
        }
    }
    if (!clauses.isEmpty())
        predicate.sql = QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "));
    return predicate;
}

QString selectSql(const DownloadFileFilter& filter, const Predicate& predicate)
{
    const QString order = filter.modificationSortOrder == DownloadFileModificationSortOrder::newestFirst
                              ? QStringLiteral("modification_date DESC, id DESC")
                              : QStringLiteral("modification_date IS NULL ASC, modification_date ASC, id ASC");
    return DownloadsIndexRows::selectColumns() + predicate.sql + QStringLiteral("\nORDER BY ") + order +
           QStringLiteral(" LIMIT ?;");
}

} // namespace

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

std::expected<DownloadsIndexStore, DownloadsIndexStoreError> DownloadsIndexStore::open(const QString& databasePath)
{
    const QString path = PosixPath::standardized(databasePath);
    // A folder that cannot be created surfaces as the database's own "unable to open" message.
    QDir().mkpath(QFileInfo(path).path());

    auto connection = SqliteConnection::open(path);
    if (!connection)
        return std::unexpected(failure(Kind::openDatabase, connection.error()));
    DownloadsIndexStore store(std::move(*connection), path);

    // The version is read before the journal mode is set: switching to WAL rewrites the file
    // header, and a database of another version must stay exactly as it is.
    for (const QString& pragma :
         {QStringLiteral("PRAGMA foreign_keys = ON;"), QStringLiteral("PRAGMA busy_timeout = 3000;")}) {
        if (auto done = store.execute(pragma); !done)
            return std::unexpected(done.error());
    }

    auto statement = store.prepare(QStringLiteral("PRAGMA user_version;"));
    if (!statement)
        return std::unexpected(statement.error());
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    const std::int64_t version = *hasRow ? statement->columnInt64(0) : 0;
    statement->finalize();

    // Only versions this build knows are touched; anything else was written by another version.
    if (version != 0 && version != supportedSchemaVersion)
        return std::unexpected(DownloadsIndexStoreError::unsupportedSchema(int(version)));
    for (const QString& pragma :
         {QStringLiteral("PRAGMA journal_mode = WAL;"), QStringLiteral("PRAGMA synchronous = NORMAL;")}) {
        if (auto done = store.execute(pragma); !done)
            return std::unexpected(done.error());
    }
    if (version == 0) {
        if (auto created = store.execute(schemaScript); !created)
            return std::unexpected(created.error());
    }
    return store;
}

void DownloadsIndexStore::close()
{
    m_connection.close();
}

std::expected<void, DownloadsIndexStoreError> DownloadsIndexStore::execute(const QString& sql)
{
    if (!m_connection.isOpen())
        return std::unexpected(
            DownloadsIndexStoreError::withMessage(Kind::openDatabase, QStringLiteral("连接已关闭。")));
    if (auto done = m_connection.execute(sql); !done)
        return std::unexpected(failure(Kind::execute, done.error()));
    return {};
}

std::expected<SqliteStatement, DownloadsIndexStoreError> DownloadsIndexStore::prepare(const QString& sql)
{
    if (!m_connection.isOpen())
        return std::unexpected(
            DownloadsIndexStoreError::withMessage(Kind::openDatabase, QStringLiteral("连接已关闭。")));
    auto statement = m_connection.prepare(sql);
    if (!statement)
        return std::unexpected(failure(Kind::prepare, statement.error()));
    return std::move(*statement);
}

std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError>
DownloadsIndexStore::records(const QString& sql, const QList<Binding>& bindings)
{
    auto statement = prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    QList<IndexedDownloadFile> result;
    while (true) {
        const auto hasRow = statement->step();
        if (!hasRow)
            return std::unexpected(failure(Kind::step, hasRow.error()));
        if (!*hasRow)
            break;
        auto file = DownloadsIndexRows::decode(*statement);
        if (!file)
            return std::unexpected(file.error());
        result.append(std::move(*file));
    }
    return result;
}

std::expected<qint64, DownloadsIndexStoreError> DownloadsIndexStore::count(const DownloadFileFilter& filter)
{
    const Predicate predicate = predicateSql(filter, std::nullopt);
    auto statement = prepare(QStringLiteral("SELECT COUNT(*) FROM indexed_files ") + predicate.sql + u';');
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bindAll(predicate.bindings); !bound)
        return std::unexpected(failure(Kind::bind, bound.error()));
    const auto hasRow = statement->step();
    if (!hasRow)
        return std::unexpected(failure(Kind::step, hasRow.error()));
    return *hasRow ? qint64(statement->columnInt64(0)) : 0;
}

std::expected<DownloadFilePage, DownloadsIndexStoreError>
DownloadsIndexStore::page(const DownloadFileFilter& filter, const std::optional<DownloadFileCursor>& after, int limit)
{
    const auto total = count(filter);
    if (!total)
        return std::unexpected(total.error());
    const int clamped = std::clamp(limit, 1, pageLimitMaximum);

    Predicate predicate = predicateSql(filter, after);
    const QString sql = selectSql(filter, predicate);
    predicate.bindings << std::int64_t(clamped + 1);
    auto rows = records(sql, predicate.bindings);
    if (!rows)
        return std::unexpected(rows.error());

    DownloadFilePage result;
    result.totalCount = *total;
    result.records = std::move(*rows);
    if (result.records.size() > clamped) {
        result.records.removeLast();
        const IndexedDownloadFile& last = result.records.constLast();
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
    return *hasRow && statement->columnText(0) == u"1";
}

std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError> DownloadsIndexStore::currentRecords()
{
    return records(DownloadsIndexRows::selectColumns() + QStringLiteral("WHERE +is_present = 1;"), {});
}

} // namespace quorvel
