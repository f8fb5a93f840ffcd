// Reconciliation of the Downloads index with one complete scan (DownloadsIndexStore::reconcile).

#include "records/DownloadsIndexStore.h"

#include "core/FileSystemIdentity.h"
#include "records/DownloadFileChangeKind.h"
#include "records/DownloadsIndexRows.h"
#include "records/SqliteTransaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QUuid>

#include <algorithm>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

using Kind = DownloadsIndexStoreError::Kind;
using DownloadsIndexRows::failure;

const QString updateSql = QStringLiteral("UPDATE indexed_files SET\n"
                                         "    file_system_identity = ?, relative_path = ?, file_name = ?, size = ?,\n"
                                         "    creation_date = ?, modification_date = ?, file_category = ?,\n"
                                         "    classifier_version = ?, is_package = ?, last_seen_at = ?,\n"
                                         "    is_present = 1, unavailable_since = NULL\n"
                                         "WHERE id = ?;");
const QString insertSql = QStringLiteral("INSERT INTO indexed_files (\n"
                                         "    id, file_system_identity, relative_path, file_name, size,\n"
                                         "    creation_date, modification_date, file_category, classifier_version,\n"
                                         "    is_package, first_seen_at, last_seen_at, is_present, unavailable_since\n"
                                         ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, NULL);");
// A present row's last sighting is the last pass's stamp rather than its own column, which only
// the passes that changed it wrote: leaving the present rows, it keeps that stamp for good.
const QString removeSql = QStringLiteral("UPDATE indexed_files SET is_present = 0, unavailable_since = ?,\n"
                                         "    last_seen_at = COALESCE(?, last_seen_at)\n"
                                         "WHERE id = ?;");
const QString journalSql = QStringLiteral("INSERT INTO file_changes (\n"
                                          "    id, file_id, kind, old_relative_path, new_relative_path, observed_at\n"
                                          ") VALUES (?, ?, ?, ?, ?, ?);");
const QString stampSql = QStringLiteral("INSERT OR REPLACE INTO index_metadata (key, value) VALUES (?, ?);");
const QString markInitializedSql =
    QStringLiteral("INSERT OR REPLACE INTO index_metadata (key, value) VALUES ('initialized', '1');");

constexpr std::int64_t classifierVersion = 1;

// From this many rows written in one run on, the indexes over changing columns are rebuilt rather than updated.
constexpr qsizetype bulkRewriteThreshold = 20'000;
const QString dropRowIndexesSql = QStringLiteral("DROP INDEX IF EXISTS indexed_files_presence_time;\n"
                                                 "DROP INDEX IF EXISTS indexed_files_category_presence;\n"
                                                 "DROP INDEX IF EXISTS indexed_files_presence_folder;");
const QString& createRowIndexesSql()
{
    static const QString text = DownloadsIndexRows::sightingIndexesSql() + u'\n' + DownloadsIndexRows::folderIndexSql();
    return text;
}

// Equal texts, or one legacy "device:inode" text and another identity with the same inode.
bool equivalentIdentities(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const auto first = FileSystemIdentity::components(a);
    const auto second = FileSystemIdentity::components(b);
    return first && second && (first->isLegacy || second->isLegacy) && first->inode == second->inode;
}

QStringView parentPath(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QStringView() : QStringView(relativePath).left(slash);
}

std::optional<DownloadFileChangeKind> changeKind(const IndexedDownloadFile& row, const DownloadFileSnapshot& snapshot)
{
    if (row.relativePath != snapshot.relativePath)
        return parentPath(row.relativePath) == parentPath(snapshot.relativePath) ? DownloadFileChangeKind::renamed
                                                                                 : DownloadFileChangeKind::moved;
    if (row.size != snapshot.size || row.modificationDate != snapshot.modificationDate ||
        row.fileCategory != snapshot.fileCategory || row.isPackage != snapshot.isPackage)
        return DownloadFileChangeKind::modified;
    return std::nullopt;
}

bool recordsExactly(const IndexedDownloadFile& row, const DownloadFileSnapshot& snapshot)
{
    return row.fileSystemIdentity == snapshot.fileSystemIdentity && row.relativePath == snapshot.relativePath &&
           row.fileName == snapshot.fileName && row.size == snapshot.size &&
           row.creationDate == snapshot.creationDate && row.modificationDate == snapshot.modificationDate &&
           row.fileCategory == snapshot.fileCategory && row.isPackage == snapshot.isPackage && !row.unavailableSince;
}

// One prepared statement run many times inside the reconciliation's transaction.
class RepeatedStatement
{
public:
    explicit RepeatedStatement(SqliteStatement statement) : m_statement(std::move(statement)) {}

    std::expected<void, DownloadsIndexStoreError> run(std::initializer_list<SqliteBinding> bindings)
    {
        m_statement.reset();
        int index = 1;
        for (const SqliteBinding& binding : bindings) {
            if (auto bound = m_statement.bind(index++, binding); !bound)
                return std::unexpected(failure(Kind::bind, bound.error()));
        }
        if (auto done = m_statement.run(); !done)
            return std::unexpected(failure(Kind::step, done.error()));
        return {};
    }

private:
    SqliteStatement m_statement;
};

// Large scans are deduplicated on a second thread while the database is read.
constexpr qsizetype parallelThreshold = 20'000;

// What the write phase starts from: the open transaction, the index state and its present rows.
struct PresentRows
{
    SqliteTransaction transaction;
    bool initialized = false;
    bool empty = false; // no row at all, present or not
    std::optional<QDateTime> previousPass;
    qint64 presentBefore = 0;        // read for a pass over part of the tree only
    QList<IndexedDownloadFile> rows; // in scope
};

struct Pair
{
    qsizetype row;
    qsizetype snapshot;
};

// The outcome of matching, in memory, before anything is written.
struct Matching
{
    std::vector<Pair> pairs;           // in the order they were made
    std::vector<bool> snapshotMatched; // by snapshot position
    std::vector<bool> rowRemaining;    // by row position; superseded rows stay remaining
};

// Snapshot positions by relative path; views into the snapshots' own texts.
using PathPositions = QHash<QStringView, qsizetype>;

// Drops exact duplicates (same path, equal in every field), keeping the order; fills `positions`
// for the result. Without duplicates the result shares the input list.
std::expected<QList<DownloadFileSnapshot>, DownloadsIndexStoreError>
deduplicated(const QList<DownloadFileSnapshot>& snapshots, PathPositions& positions)
{
    positions.clear();
    positions.reserve(snapshots.size());
    std::vector<bool> duplicate;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        const QStringView path(snapshots[i].relativePath);
        const auto found = positions.constFind(path);
        if (found == positions.cend()) {
            positions.insert(path, i);
            continue;
        }
        if (!(snapshots[*found] == snapshots[i]))
            return std::unexpected(DownloadsIndexStoreError::conflictingSnapshots());
        duplicate.resize(std::size_t(snapshots.size()), false);
        duplicate[std::size_t(i)] = true;
    }
    if (duplicate.empty())
        return snapshots;

    QList<DownloadFileSnapshot> unique;
    unique.reserve(snapshots.size());
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        if (!duplicate[std::size_t(i)])
            unique.append(snapshots[i]);
    }
    // Copies share their texts with the input, so views taken from either stay valid.
    positions.clear();
    for (qsizetype i = 0; i < unique.size(); ++i)
        positions.insert(QStringView(unique[i].relativePath), i);
    return unique;
}

// Which row is an older claim on a path: earlier first sighting, then the smaller id text.
bool isOlder(const IndexedDownloadFile& a, const IndexedDownloadFile& b)
{
    if (a.firstSeenAt != b.firstSeenAt)
        return a.firstSeenAt < b.firstSeenAt;
    return DownloadsIndexRows::idText(a.id) < DownloadsIndexRows::idText(b.id);
}

Matching match(const QList<IndexedDownloadFile>& rows, const QList<DownloadFileSnapshot>& snapshots,
               const PathPositions& snapshotByPath)
{
    Matching matching;
    matching.snapshotMatched.assign(std::size_t(snapshots.size()), false);
    matching.rowRemaining.assign(std::size_t(rows.size()), true);
    std::vector<bool> superseded(std::size_t(rows.size()), false);

    // By path: among the rows at a snapshot's path whose identity is equivalent to the snapshot's,
    // the oldest claim wins; the others are superseded (they become unavailable and are never
    // matched by identity). Paths are unique among snapshots, so each row has at most one snapshot.
    std::vector<qsizetype> bestRow(std::size_t(snapshots.size()), -1);
    // Rows usually come back in the order their files were first scanned, which is the order of
    // the new scan for a tree that changed little: the next snapshot is tried before the hash.
    qsizetype next = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        qsizetype s = -1;
        if (next < snapshots.size() && snapshots[next].relativePath == rows[r].relativePath) {
            s = next;
        } else {
            const auto found = snapshotByPath.constFind(QStringView(rows[r].relativePath));
            if (found == snapshotByPath.cend())
                continue;
            s = *found;
        }
        next = s + 1;
        if (!equivalentIdentities(rows[r].fileSystemIdentity, snapshots[s].fileSystemIdentity))
            continue;
        qsizetype& best = bestRow[std::size_t(s)];
        if (best < 0) {
            best = r;
        } else if (isOlder(rows[r], rows[best])) {
            superseded[std::size_t(best)] = true;
            best = r;
        } else {
            superseded[std::size_t(r)] = true;
        }
    }
    matching.pairs.reserve(std::size_t(snapshots.size()));
    for (qsizetype s = 0; s < snapshots.size(); ++s) {
        const qsizetype best = bestRow[std::size_t(s)];
        if (best < 0)
            continue;
        matching.pairs.push_back({best, s});
        matching.rowRemaining[std::size_t(best)] = false;
        matching.snapshotMatched[std::size_t(s)] = true;
    }

    // By identity: only an identity held by exactly one remaining row and one unmatched snapshot
    // pairs (hard links and reused identities stay unpaired).
    struct Group
    {
        int count = 0;
        qsizetype position = -1;
    };
    QHash<QStringView, Group> rowsByIdentity;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (!matching.rowRemaining[std::size_t(r)] || superseded[std::size_t(r)])
            continue;
        Group& group = rowsByIdentity[QStringView(rows[r].fileSystemIdentity)];
        ++group.count;
        group.position = r;
    }
    if (rowsByIdentity.isEmpty())
        return matching;
    QHash<QStringView, Group> snapshotsByIdentity;
    for (qsizetype s = 0; s < snapshots.size(); ++s) {
        if (matching.snapshotMatched[std::size_t(s)])
            continue;
        Group& group = snapshotsByIdentity[QStringView(snapshots[s].fileSystemIdentity)];
        ++group.count;
        group.position = s;
    }
    for (qsizetype s = 0; s < snapshots.size(); ++s) {
        if (matching.snapshotMatched[std::size_t(s)])
            continue;
        const QStringView identity(snapshots[s].fileSystemIdentity);
        if (snapshotsByIdentity.value(identity).count != 1)
            continue;
        const Group rowGroup = rowsByIdentity.value(identity);
        if (rowGroup.count != 1)
            continue;
        matching.pairs.push_back({rowGroup.position, s});
        matching.rowRemaining[std::size_t(rowGroup.position)] = false;
        matching.snapshotMatched[std::size_t(s)] = true;
    }
    return matching;
}

} // namespace

std::expected<QList<DownloadFileSnapshot>, DownloadsIndexStoreError>
DownloadsIndexStore::uniqueSnapshots(const QList<DownloadFileSnapshot>& snapshots)
{
    PathPositions positions;
    return deduplicated(snapshots, positions);
}

std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError>
DownloadsIndexStore::reconcile(const QList<DownloadFileSnapshot>& scanned, const QDateTime& observedAt)
{
    return reconcileRows(scanned, observedAt, nullptr);
}

std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError>
DownloadsIndexStore::reconcile(const QList<DownloadFileSnapshot>& scanned, const QDateTime& observedAt,
                               const DownloadsIndexScope& scope)
{
    if (scope.coversWholeTree())
        return reconcileRows(scanned, observedAt, nullptr);
    // Outside its scope a scan says nothing, so a snapshot there would be matched against rows never read.
    for (const DownloadFileSnapshot& snapshot : scanned) {
        if (!scope.contains(snapshot.relativePath))
            return std::unexpected(DownloadsIndexStoreError::withMessage(
                Kind::execute, QStringLiteral("a partial scan reached outside its scope: ") + snapshot.relativePath));
    }
    return reconcileRows(scanned, observedAt, &scope);
}

std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError>
DownloadsIndexStore::reconcileRows(const QList<DownloadFileSnapshot>& scanned, const QDateTime& observedAt,
                                   const DownloadsIndexScope* scope)
{
    // Sorting out duplicate snapshots needs only the scan, so on a large scan a second thread does
    // it while the present rows are read. Its verdict still comes first: a conflicting scan fails
    // before anything is written (the transaction, which has only read, is rolled back).
    PathPositions snapshotByPath;
    std::expected<QList<DownloadFileSnapshot>, DownloadsIndexStoreError> unique;
    std::jthread helper;
    if (scanned.size() >= parallelThreshold) {
        helper = std::jthread([&] { unique = deduplicated(scanned, snapshotByPath); });
    } else {
        unique = deduplicated(scanned, snapshotByPath);
        if (!unique)
            return std::unexpected(unique.error());
    }

    // The present rows are read under the write lock, so nothing can change between reading and writing.
    auto present = [this, scope]() -> std::expected<PresentRows, DownloadsIndexStoreError> {
        if (!m_connection.isOpen())
            return std::unexpected(DownloadsIndexStoreError::withMessage(
                Kind::openDatabase, QCoreApplication::translate("DownloadsIndexReconciliation", "连接已关闭。")));
        auto transaction = SqliteTransaction::begin(m_connection);
        if (!transaction)
            return std::unexpected(failure(Kind::execute, transaction.error()));
        const auto initialized = isInitialized();
        if (!initialized)
            return std::unexpected(initialized.error());
        if (scope && !*initialized)
            return std::unexpected(DownloadsIndexStoreError::withMessage(
                Kind::execute, QCoreApplication::translate("DownloadsIndexReconciliation",
                                                           "the index has to be filled by a whole-tree pass first")));
        const auto empty = isEmpty();
        if (!empty)
            return std::unexpected(empty.error());
        const auto previousPass = passStamp();
        if (!previousPass)
            return std::unexpected(previousPass.error());
        const auto presentBefore = scope ? presentCount() : std::expected<qint64, DownloadsIndexStoreError>(0);
        if (!presentBefore)
            return std::unexpected(presentBefore.error());
        auto rows = scope ? currentRecords(*scope) : currentRecords();
        if (!rows)
            return std::unexpected(rows.error());
        return PresentRows{std::move(*transaction), *initialized,   *empty,
                           *previousPass,           *presentBefore, std::move(*rows)};
    }();
    if (helper.joinable())
        helper.join();
    if (!unique)
        return std::unexpected(unique.error());
    if (!present)
        return std::unexpected(present.error());
    const QList<DownloadFileSnapshot>& snapshots = *unique;
    const QList<IndexedDownloadFile>& rows = present->rows;
    SqliteTransaction& transaction = present->transaction;
    const bool initialized = present->initialized;
    // Into an empty index every scanned file is a new row: the search table is then built once from
    // the written rows instead of entry by entry by its triggers, which yields the same table. The
    // triggers are dropped and recreated inside the transaction, so a rollback restores them and
    // other connections never see them missing.
    const bool buildSearchAfterwards = present->empty && !snapshots.isEmpty();

    const Matching matching = match(rows, snapshots, snapshotByPath);

    // Rewriting most rows of a large index one by one costs far more in upkeep of the indexes over
    // the columns a pass writes than building them afresh once the rows are written. Dropping them
    // inside the transaction is undone by a rollback; they come back exactly as the schema has them.
    const qsizetype pairCount = qsizetype(matching.pairs.size());
    const qsizetype changedPairs = std::count_if(matching.pairs.cbegin(), matching.pairs.cend(), [&](const Pair& pair) {
        return !recordsExactly(rows[pair.row], snapshots[pair.snapshot]);
    });
    const qsizetype rewritten = changedPairs + (snapshots.size() - pairCount) + (rows.size() - pairCount);
    bool rebuildRowIndexes = false;
    if (rewritten >= bulkRewriteThreshold) {
        DownloadFileFilter everyRow;
        everyRow.presence = DownloadFilePresenceFilter::all;
        const auto total = count(everyRow);
        if (!total)
            return std::unexpected(total.error());
        rebuildRowIndexes = rewritten * 2 >= *total;
    }
    if (rebuildRowIndexes) {
        if (auto dropped = execute(dropRowIndexesSql); !dropped)
            return std::unexpected(dropped.error());
    }
    if (buildSearchAfterwards) {
        if (auto dropped = execute(DownloadsIndexRows::dropSearchTriggersSql()); !dropped)
            return std::unexpected(dropped.error());
    }

    const auto prepared = [this](const QString& sql) -> std::expected<RepeatedStatement, DownloadsIndexStoreError> {
        auto statement = prepare(sql);
        if (!statement)
            return std::unexpected(statement.error());
        return RepeatedStatement(std::move(*statement));
    };
    auto update = prepared(updateSql);
    auto stamp = prepared(stampSql);
    auto insert = prepared(insertSql);
    auto remove = prepared(removeSql);
    auto journal = prepared(journalSql);
    for (const auto* statement : {&update, &stamp, &insert, &remove, &journal}) {
        if (!*statement)
            return std::unexpected(statement->error());
    }

    const double observedSeconds = DownloadsIndexRows::unixSeconds(observedAt);
    DownloadIndexReconciliationSummary summary;
    summary.currentFileCount = snapshots.size();
    const auto record = [&](DownloadFileChangeKind kind, const QString& fileId, const SqliteBinding& oldPath,
                            const SqliteBinding& newPath) -> std::expected<void, DownloadsIndexStoreError> {
        if (!initialized)
            return {};
        switch (kind) {
        case DownloadFileChangeKind::discovered:
            ++summary.discoveredCount;
            break;
        case DownloadFileChangeKind::renamed:
            ++summary.renamedCount;
            break;
        case DownloadFileChangeKind::moved:
            ++summary.movedCount;
            break;
        case DownloadFileChangeKind::modified:
            ++summary.modifiedCount;
            break;
        case DownloadFileChangeKind::unavailable:
            ++summary.unavailableCount;
            break;
        }
        return journal->run({DownloadsIndexRows::idText(QUuid::createUuid()), fileId, rawValue(kind), oldPath, newPath,
                             observedSeconds});
    };

    for (const Pair& pair : matching.pairs) {
        const IndexedDownloadFile& row = rows[pair.row];
        const DownloadFileSnapshot& snapshot = snapshots[pair.snapshot];
        if (recordsExactly(row, snapshot))
            continue; // seen again: the pass stamp below says so
        const QString id = DownloadsIndexRows::idText(row.id);
        auto written = update->run(
            {snapshot.fileSystemIdentity, snapshot.relativePath, snapshot.fileName,
             DownloadsIndexRows::sizeBinding(snapshot.size), DownloadsIndexRows::dateBinding(snapshot.creationDate),
             DownloadsIndexRows::dateBinding(snapshot.modificationDate), rawValue(snapshot.fileCategory),
             classifierVersion, std::int64_t(snapshot.isPackage ? 1 : 0), observedSeconds, id});
        if (!written)
            return std::unexpected(written.error());
        if (const auto kind = changeKind(row, snapshot)) {
            if (auto journalled = record(*kind, id, row.relativePath, snapshot.relativePath); !journalled)
                return std::unexpected(journalled.error());
        }
    }

    for (qsizetype s = 0; s < snapshots.size(); ++s) {
        if (matching.snapshotMatched[std::size_t(s)])
            continue;
        const DownloadFileSnapshot& snapshot = snapshots[s];
        const QString id = DownloadsIndexRows::idText(QUuid::createUuid());
        auto inserted = insert->run(
            {id, snapshot.fileSystemIdentity, snapshot.relativePath, snapshot.fileName,
             DownloadsIndexRows::sizeBinding(snapshot.size), DownloadsIndexRows::dateBinding(snapshot.creationDate),
             DownloadsIndexRows::dateBinding(snapshot.modificationDate), rawValue(snapshot.fileCategory),
             classifierVersion, std::int64_t(snapshot.isPackage ? 1 : 0), observedSeconds, observedSeconds});
        if (!inserted)
            return std::unexpected(inserted.error());
        if (auto journalled = record(DownloadFileChangeKind::discovered, id, std::monostate{}, snapshot.relativePath);
            !journalled)
            return std::unexpected(journalled.error());
    }

    const SqliteBinding lastPassSeconds = DownloadsIndexRows::dateBinding(present->previousPass);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (!matching.rowRemaining[std::size_t(r)])
            continue;
        const QString id = DownloadsIndexRows::idText(rows[r].id);
        if (auto removed = remove->run({observedSeconds, lastPassSeconds, id}); !removed)
            return std::unexpected(removed.error());
        if (auto journalled = record(DownloadFileChangeKind::unavailable, id, rows[r].relativePath, std::monostate{});
            !journalled)
            return std::unexpected(journalled.error());
    }

    if (auto marked = execute(markInitializedSql); !marked)
        return std::unexpected(marked.error());
    if (auto stamped =
            stamp->run({DownloadsIndexRows::passStampKey(), QString::number(observedAt.toMSecsSinceEpoch())});
        !stamped)
        return std::unexpected(stamped.error());
    if (rebuildRowIndexes) {
        if (auto rebuilt = execute(createRowIndexesSql()); !rebuilt)
            return std::unexpected(rebuilt.error());
    }
    if (scope) {
        // The file count describes the whole tree: outside the part looked at, every present row stays.
        const qsizetype removed = std::count(matching.rowRemaining.cbegin(), matching.rowRemaining.cend(), true);
        summary.currentFileCount = present->presentBefore - removed + (snapshots.size() - pairCount);
    }
    if (auto counted = stamp->run({DownloadsIndexRows::presentCountKey(), QString::number(summary.currentFileCount)});
        !counted)
        return std::unexpected(counted.error());
    if (buildSearchAfterwards) {
        if (auto built = execute(DownloadsIndexRows::rebuildSearchSql() + DownloadsIndexRows::searchTriggersSql());
            !built)
            return std::unexpected(built.error());
    }
    if (auto committed = transaction.commit(); !committed)
        return std::unexpected(failure(Kind::execute, committed.error()));
    return summary;
}

} // namespace quorvel
