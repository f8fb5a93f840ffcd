#pragma once

#include "records/DownloadFileCursor.h"
#include "records/DownloadFileFilter.h"
#include "records/DownloadFilePage.h"
#include "records/DownloadFileSnapshot.h"
#include "records/DownloadIndexReconciliationSummary.h"
#include "records/DownloadsIndexScope.h"
#include "records/DownloadsIndexStoreError.h"
#include "records/IndexedDownloadFile.h"
#include "records/SqliteBinding.h"
#include "records/SqliteConnection.h"
#include "records/SubstringSearchStrategy.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace quorvel {

// The searchable index of every file seen in the Downloads tree ("quorvel-download-index.sqlite").
// Rows are written only by `reconcile`, which brings the index in line with one complete scan;
// rows of vanished files stay, marked unavailable. An actor: one connection, calls one at a time.
class DownloadsIndexStore
{
public:
    using Binding = SqliteBinding;

    static constexpr int pageLimitMaximum = 500;
    static constexpr int schemaVersion = 4;

    // Opens (creating when missing) the database at the default location.
    [[nodiscard]] static std::expected<DownloadsIndexStore, DownloadsIndexStoreError> openDefault();
    // Opens (creating when missing) the database file; its folder is created with its parents.
    [[nodiscard]] static std::expected<DownloadsIndexStore, DownloadsIndexStoreError> open(const QString& databasePath);
    // Opens an existing database strictly for reading (no journal-mode switch, no upgrade). A
    // database of an earlier version is searched with the plain query.
    [[nodiscard]] static std::expected<DownloadsIndexStore, DownloadsIndexStoreError>
    openReadOnly(const QString& databasePath);
    // The application support folder + "quorvel-download-index.sqlite".
    [[nodiscard]] static std::expected<QString, DownloadsIndexStoreError> defaultDatabasePath();

    DownloadsIndexStore(DownloadsIndexStore&&) noexcept = default;
    DownloadsIndexStore& operator=(DownloadsIndexStore&&) noexcept = default;

    [[nodiscard]] const QString& databasePath() const { return m_databasePath; }

    // Brings the index in line with a complete scan taken at `observedAt`, in one transaction:
    // either the whole scan is applied or nothing changes.
    [[nodiscard]] std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError>
    reconcile(const QList<DownloadFileSnapshot>& snapshots, const QDateTime& observedAt);
    // The same for part of the tree: `snapshots` is a complete scan of `scope` (DownloadsFolderScanner),
    // and everything outside it is known unchanged since the last pass, so only rows in scope are read
    // and matched. The result equals the whole-tree run's; the summary's file count is the whole
    // tree's. Only an initialised index can be brought up to date in part.
    [[nodiscard]] std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError>
    reconcile(const QList<DownloadFileSnapshot>& snapshots, const QDateTime& observedAt,
              const DownloadsIndexScope& scope);

    [[nodiscard]] std::expected<qint64, DownloadsIndexStoreError> count(const DownloadFileFilter& filter);
    // Keyset page after `after` (the previous page's cursor); `limit` is clamped to 1…500.
    [[nodiscard]] std::expected<DownloadFilePage, DownloadsIndexStoreError>
    page(const DownloadFileFilter& filter, const std::optional<DownloadFileCursor>& after, int limit);
    // The same page without the total (left 0): what the keyset query alone costs.
    [[nodiscard]] std::expected<DownloadFilePage, DownloadsIndexStoreError>
    pageRecords(const DownloadFileFilter& filter, const std::optional<DownloadFileCursor>& after, int limit);

    // Version 1 or 2 to 3: the search table of code-point pairs over names and paths (replacing
    // version 2's trigram table, which could not narrow two-character texts), kept in step by
    // triggers that fire only when a name or path really changed, and filled from the existing rows;
    // and the indexes that serve both modification orders without sorting the whole table.
    [[nodiscard]] static QString searchIndexScript();
    void setSubstringSearchStrategy(SubstringSearchStrategy strategy) { m_searchStrategy = strategy; }
    // The phrase the search table prefilters this filter's query with, or nothing when the plain
    // query is the faster one (no search table, a short text, a text many rows contain).
    [[nodiscard]] std::expected<std::optional<QString>, DownloadsIndexStoreError>
    prefilterPhrase(const DownloadFileFilter& filter);

    // Whether a first reconciliation has committed.
    [[nodiscard]] std::expected<bool, DownloadsIndexStoreError> isInitialized();
    // Every row of a file currently present.
    [[nodiscard]] std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError> currentRecords();
    // The rows of present files in scope.
    [[nodiscard]] std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError>
    currentRecords(const DownloadsIndexScope& scope);
    // When the last pass observed the tree, which every present row's last sighting is; nothing
    // before the first pass that kept it.
    [[nodiscard]] std::expected<std::optional<QDateTime>, DownloadsIndexStoreError> passStamp();
    // The snapshots with exact duplicates (same path, equal in every field) dropped, in their order;
    // `conflictingSnapshots` when one path comes with two different descriptions.
    [[nodiscard]] static std::expected<QList<DownloadFileSnapshot>, DownloadsIndexStoreError>
    uniqueSnapshots(const QList<DownloadFileSnapshot>& snapshots);

    // Closes the connection; every later call fails with openDatabase("连接已关闭。").
    void close();

private:
    DownloadsIndexStore(SqliteConnection connection, QString databasePath)
        : m_connection(std::move(connection)), m_databasePath(std::move(databasePath))
    {
    }

    [[nodiscard]] std::expected<SqliteStatement, DownloadsIndexStoreError> prepare(const QString& sql);
    [[nodiscard]] std::expected<QList<IndexedDownloadFile>, DownloadsIndexStoreError>
    records(const QString& sql, const QList<Binding>& bindings);
    [[nodiscard]] std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError>
    reconcileRows(const QList<DownloadFileSnapshot>& snapshots, const QDateTime& observedAt,
                  const DownloadsIndexScope* scope);
    [[nodiscard]] std::expected<qint64, DownloadsIndexStoreError> presentCount();
    [[nodiscard]] std::expected<void, DownloadsIndexStoreError> execute(const QString& sql);
    // Whether the index holds no row at all, present or not.
    [[nodiscard]] std::expected<bool, DownloadsIndexStoreError> isEmpty();

    SqliteConnection m_connection;
    QString m_databasePath;
    bool m_hasSearchIndex = false;
    SubstringSearchStrategy m_searchStrategy = SubstringSearchStrategy::automatic;
};

} // namespace quorvel
