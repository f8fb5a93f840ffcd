#pragma once

#include "records/FilingIntent.h"
#include "records/FilingUndoEntry.h"
#include "records/HistoryCursor.h"
#include "records/HistoryExportError.h"
#include "records/HistoryExportFormat.h"
#include "records/HistoryFilter.h"
#include "records/HistoryPage.h"
#include "records/HistoryStoreError.h"
#include "records/OperationRecord.h"
#include "records/SqliteBinding.h"
#include "records/SqliteConnection.h"
#include "records/SubstringSearchStrategy.h"
#include "records/TakenBackItem.h"

#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace quorvel {

// The permanent history of filing attempts and migrations in "quorvel-history.sqlite": one row per
// OperationRecord, keyset-paged newest first. Owns one connection for its whole life. Plain and
// synchronous: the controller runs it inside an Actor.
class HistoryStore
{
public:
    using Binding = SqliteBinding;

    static constexpr int schemaVersion = 4;
    static constexpr int maximumPageSize = 500;

    // Opens (creating when missing) and prepares the database; a failed open leaves nothing open.
    [[nodiscard]] static std::expected<HistoryStore, HistoryStoreError> open(const QString& databasePath);
    [[nodiscard]] static std::expected<HistoryStore, HistoryStoreError> openDefault();
    // Opens an existing database strictly for reading (no journal-mode switch, no upgrade). A
    // database of an earlier version is searched with the plain query.
    [[nodiscard]] static std::expected<HistoryStore, HistoryStoreError> openReadOnly(const QString& databasePath);
    // ~/.local/share/com.tessmark.Quorvel/quorvel-history.sqlite
    [[nodiscard]] static std::expected<QString, HistoryStoreError> defaultDatabasePath();

    [[nodiscard]] const QString& databasePath() const { return m_databasePath; }
    [[nodiscard]] bool isOpen() const { return m_connection.isOpen(); }
    void close() { m_connection.close(); }

    // ignoreExisting false: a row with the same id is replaced; true: the existing row is kept.
    [[nodiscard]] std::expected<void, HistoryStoreError> insert(const OperationRecord& record, bool ignoreExisting);
    // All records in one transaction, replacing rows with equal ids; none remain if any fails.
    [[nodiscard]] std::expected<void, HistoryStoreError> append(const QList<OperationRecord>& records);
    // All records in one transaction as legacy imports, keeping rows that already exist.
    [[nodiscard]] std::expected<void, HistoryStoreError> importLegacyRecords(const QList<OperationRecord>& records);

    // Filing in batches: the intents of a batch are written (one transaction) before its moves; the
    // batch's records then replace them in one transaction, so a record exists once its move is
    // known, and a batch cut short leaves intents that the next run settles.
    [[nodiscard]] std::expected<void, HistoryStoreError> recordFilingIntents(const QList<FilingIntent>& intents);
    // Writes the records (replacing rows with equal ids) and drops the intents with the given ids,
    // in one transaction, with the undo entries of the successful filings among the records.
    [[nodiscard]] std::expected<void, HistoryStoreError>
    settleFilingIntents(const QList<OperationRecord>& records, const QList<QUuid>& intentIds,
                        const QList<FilingUndoEntry>& undoEntries = {});
    [[nodiscard]] std::expected<QList<FilingIntent>, HistoryStoreError> filingIntents();

    [[nodiscard]] std::expected<qint64, HistoryStoreError> count(const HistoryFilter& filter);
    // Total count plus one keyset page; the limit is clamped to 1…500.
    [[nodiscard]] std::expected<HistoryPage, HistoryStoreError>
    page(const HistoryFilter& filter, const std::optional<HistoryCursor>& after, int limit);
    // The same page without the total (left 0): what the keyset query alone costs.
    [[nodiscard]] std::expected<HistoryPage, HistoryStoreError>
    pageRecords(const HistoryFilter& filter, const std::optional<HistoryCursor>& after, int limit);

    // Writes every record the filter selects, newest first, to the file at destinationPath (the name
    // is used as given) and returns how many were written. The file is written beside the
    // destination and renamed over it only when complete, so the destination is either untouched
    // or wholly replaced. `progress`, when set, hears the number written so far after every
    // `exportProgressInterval` records: a large history takes long enough to want a sign of life.
    using ExportProgress = std::function<void(qint64 writtenRecords)>;
    static constexpr qint64 exportProgressInterval = 10000;
    [[nodiscard]] std::expected<qint64, HistoryExportError> exportRecords(const HistoryFilter& filter,
                                                                          const QString& destinationPath,
                                                                          HistoryExportFormat format,
                                                                          const ExportProgress& progress = {});

    struct Predicate
    {
        QString sql; // "" or "WHERE …"
        QList<Binding> bindings;
    };
    // The WHERE clause of a query: search text (LIKE … ESCAPE '\'), outcome, category, cursor; with a
    // prefilter phrase, first the rowids the search table names for it.
    [[nodiscard]] static Predicate predicateSQL(const HistoryFilter& filter, const std::optional<HistoryCursor>& cursor,
                                                const std::optional<QString>& prefilterPhrase = std::nullopt);

    // The schema of version 1, executed as one batch on a new database.
    [[nodiscard]] static QString schemaScript();
    // Version 1 or 2 to 3: the search table of code-point pairs over the searched columns (replacing
    // version 2's trigram table, which could not narrow two-character texts), kept in step by
    // triggers and filled from the existing rows; and the total of all records, kept by triggers.
    [[nodiscard]] static QString searchIndexScript();
    // The intents of filing batches (see recordFilingIntents); made on every writable open, outside
    // the versioned schema, as readers never look at it.
    [[nodiscard]] static QString filingIntentsScript();
    // Version 3 to 4: what taking a filing back needs, kept beside (not inside) the history table, whose
    // replacing insert would delete rows that referred to it; and the items taken back.
    [[nodiscard]] static QString undoScript();

    // Taking filings back. An entry whose record is gone is not offered.
    [[nodiscard]] std::expected<std::optional<UndoableFiling>, HistoryStoreError> undoableFiling(const QUuid& recordId);
    // Every filing of the batch not taken back yet, in filing order.
    [[nodiscard]] std::expected<QList<UndoableFiling>, HistoryStoreError> undoableBatch(const QUuid& batchId);
    // The latest filing not taken back yet.
    [[nodiscard]] std::expected<std::optional<UndoableFiling>, HistoryStoreError> lastUndoableFiling();
    // Successful migrations performed at or after the instant, oldest first.
    [[nodiscard]] std::expected<QList<OperationRecord>, HistoryStoreError> migrationsSince(const QDateTime& instant);
    // The undo's own record and the mark on the filing it took back, in one transaction.
    [[nodiscard]] std::expected<void, HistoryStoreError> recordUndo(const OperationRecord& undoRecord,
                                                                    const QUuid& filingRecordId);
    [[nodiscard]] std::expected<QList<TakenBackItem>, HistoryStoreError> takenBackItems();
    [[nodiscard]] std::expected<void, HistoryStoreError> rememberTakenBackItem(const TakenBackItem& item);
    // Empty list: every item.
    [[nodiscard]] std::expected<void, HistoryStoreError> forgetTakenBackItems(const QStringList& identities);

    void setSubstringSearchStrategy(SubstringSearchStrategy strategy) { m_searchStrategy = strategy; }
    // The phrase the search table prefilters this filter's query with, or nothing when the plain
    // query is the faster one (no search table, a short text, a text many rows contain).
    [[nodiscard]] std::expected<std::optional<QString>, HistoryStoreError> prefilterPhrase(const HistoryFilter& filter);

private:
    HistoryStore(QString databasePath, SqliteConnection connection)
        : m_databasePath(std::move(databasePath)), m_connection(std::move(connection))
    {
    }

    [[nodiscard]] std::expected<SqliteStatement, HistoryStoreError> prepare(const QString& sql);
    [[nodiscard]] std::expected<void, HistoryStoreError> insertUndoEntries(const QList<FilingUndoEntry>& entries);
    [[nodiscard]] std::expected<QList<UndoableFiling>, HistoryStoreError>
    undoableFilings(const QString& condition, const QList<Binding>& bindings);
    [[nodiscard]] std::expected<void, HistoryStoreError> runStatement(const QString& sql,
                                                                      const QList<Binding>& bindings);
    [[nodiscard]] std::expected<void, HistoryStoreError> insertAll(const QList<OperationRecord>& records,
                                                                   bool ignoreExisting,
                                                                   std::optional<HistoryOperationTrigger> trigger);
    // Inside an open transaction.
    [[nodiscard]] std::expected<void, HistoryStoreError> insertRows(const QList<OperationRecord>& records,
                                                                    bool ignoreExisting,
                                                                    std::optional<HistoryOperationTrigger> trigger);

    QString m_databasePath;
    SqliteConnection m_connection;
    // The search table and the kept total; a file of an earlier version opened read-only has neither.
    bool m_hasCurrentSchema = false;
    SubstringSearchStrategy m_searchStrategy = SubstringSearchStrategy::automatic;
};

} // namespace quorvel
