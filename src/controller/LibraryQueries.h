#pragma once

#include "controller/DownloadsIndexReconciler.h"
#include "controller/HistoryQuery.h"
#include "controller/IndexedFileQuery.h"
#include "controller/LibraryQueryScope.h"
#include "records/HistoryExportFormat.h"
#include "records/IndexedDownloadFile.h"
#include "records/OperationRecord.h"

#include <QObject>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace quorvel {

struct ArchiveDay;
class SaveFileChooser;
class TodayDownloads;
struct ControllerContext;

// The activity browser: the tree monitor and index reconciliations, the index and history
// queries, the panel's recent operations, and the actions on a listed item. The pipeline hears of
// tree changes through `reconciler().downloadsTreeChanged` (every batch, before the debounce) and
// `reconciler().treeChangesReconciled` (after the debounced reconciliation); the facade connects them.
class LibraryQueries : public QObject
{
    Q_OBJECT

public:
    static constexpr int recentOperationLimit = 100;

    // `today` lends the file manager and the companion hand-off; without a save chooser nothing
    // can be exported (a headless run).
    LibraryQueries(ControllerContext& context, TodayDownloads& today, SaveFileChooser* saveFileChooser,
                   QObject* parent = nullptr);
    ~LibraryQueries() override;

    // Index reconciliation.
    void startDownloadsTreeMonitor() { m_reconciler.startDownloadsTreeMonitor(); }
    void stopDownloadsTreeMonitor() { m_reconciler.stopDownloadsTreeMonitor(); }
    void cancelIndexDebounce() { m_reconciler.cancelIndexDebounce(); }
    QCoro::Task<> reconcileDownloadsIndex() { return m_reconciler.reconcileDownloadsIndex(); }
    [[nodiscard]] DownloadsIndexReconciler& reconciler() { return m_reconciler; }

    // The browser. Showing it reloads both queries from their first page with their filters.
    void showRecentActivity();
    void hideRecentActivity();
    void setLibraryQueryScope(LibraryQueryScope scope);
    [[nodiscard]] LibraryQueryScope libraryQueryScope() const;
    void cancelQueries();
    [[nodiscard]] IndexedFileQuery& indexedFileQuery();
    // None without the history store.
    [[nodiscard]] HistoryQuery* historyQuery();

    // The panel's newest records and the number of all, after records were added; the open
    // browser's history is reloaded too. The store's failure is returned, not reported.
    QCoro::Task<std::optional<QString>> refreshRecentOperations();

    // The actions on a listed item; the status line says what happened.
    QCoro::Task<> revealIndexedFile(IndexedDownloadFile file);
    QCoro::Task<> revealHistoryRecord(OperationRecord record);
    [[nodiscard]] bool canAddIndexedFileToStowly(const IndexedDownloadFile& file) const;
    void addIndexedFileToStowly(const IndexedDownloadFile& file);
    [[nodiscard]] bool canAddHistoryRecordToStowly(const OperationRecord& record) const;
    void addHistoryRecordToStowly(const OperationRecord& record);

    // The history under the current filter, to a file the user chooses.
    QCoro::Task<> exportHistory(HistoryExportFormat format);
    [[nodiscard]] static QString exportFileName(const ArchiveDay& day, HistoryExportFormat format);

private:
    void setStatusMessage(const QString& message);
    [[nodiscard]] bool hasFolderAccess() const;
    // The item in the authorised folder that demonstrably is the recorded one.
    [[nodiscard]] std::optional<QString> existingItemPath(const IndexedDownloadFile& file) const;
    [[nodiscard]] std::optional<QString> existingItemPath(const OperationRecord& record) const;
    void sendToStowly(const std::optional<QString>& path, const QString& displayName, const QString& goneMessage);
    void reloadIndexAfterReconciliation();

    ControllerContext& m_context;
    TodayDownloads& m_today;
    SaveFileChooser* m_saveFileChooser;
    DownloadsIndexReconciler m_reconciler;
    std::unique_ptr<IndexedFileQuery> m_indexedFileQuery;
    bool m_indexedFileQueryHasStore = false;
    std::unique_ptr<HistoryQuery> m_historyQuery;
};

} // namespace quorvel
