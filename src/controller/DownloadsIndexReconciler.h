#pragma once

#include "core/Actor.h"
#include "monitoring/DownloadsTreeChangeEvent.h"
#include "monitoring/DownloadsTreeEventMonitor.h"
#include "records/DownloadsFileScanner.h"
#include "records/DownloadsIndexScope.h"
#include "records/DownloadsTreeChangeSet.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

struct ControllerContext;

// Keeps the Downloads index in step with the tree: a whole-tree scan and reconciliation at start,
// after authorisation and, debounced, after the tree monitor reports changes. Requests that arrive
// while a reconciliation runs fold into exactly one more.
//
// Once a whole-tree pass has succeeded with the monitor running, a later pass looks only at the part
// of the tree that the events gathered since the previous pass began name (DownloadsTreeChangeSet),
// which gives the same index at a cost that follows the change, not the tree. It goes back to the
// whole tree whenever the events cannot vouch for the rest: the first pass of a monitor, a rescan
// request or lost events, an unwatched folder, a pass that failed or was dropped, a file with more
// than one name in the part looked at.
class DownloadsIndexReconciler : public QObject
{
    Q_OBJECT

public:
    static constexpr double treeMonitorLatencySeconds = 0.35;
    static constexpr int settleDelayMilliseconds = 450;
    static constexpr int rescanDelayMilliseconds = 100;
    // Rescan of subfolders, events dropped by either side, wrapped identifiers, changed root.
    static constexpr quint32 rescanFlags = 0x2f;

    explicit DownloadsIndexReconciler(ControllerContext& context, QObject* parent = nullptr);
    ~DownloadsIndexReconciler() override;

    // Only with folder access; a running monitor is kept.
    void startDownloadsTreeMonitor();
    void stopDownloadsTreeMonitor();
    void cancelIndexDebounce();
    [[nodiscard]] bool hasRunningTreeMonitor() const { return m_treeMonitor && m_treeMonitor->isRunning(); }

    void handleDownloadsTreeEvent(const DownloadsTreeChangeEvent& event);
    // While `busy` holds (a filing run moving many items), tree events gather but start a pass only
    // once the last pass is `maximumLag` old; resumeDeferredPass() is called when it stops holding,
    // and the gathered events then get their pass.
    void setDeferWhile(std::function<bool()> busy, std::chrono::milliseconds maximumLag = defaultMaximumLag)
    {
        m_deferWhile = std::move(busy);
        m_maximumLag = maximumLag;
    }
    void resumeDeferredPass();
    static constexpr std::chrono::milliseconds defaultMaximumLag{5000};
    // One reconciliation, or a request for one more when one runs.
    QCoro::Task<> reconcileDownloadsIndex();

    // Published as the state's `isReconcilingDownloadsIndex`.
    [[nodiscard]] bool isReconciling() const;
    [[nodiscard]] qint64 indexedFileCount() const { return m_indexedFileCount; }
    [[nodiscard]] int completedReconciliationCount() const { return m_completedReconciliationCount; }
    // Passes that committed having looked at part of the tree only.
    [[nodiscard]] int partialReconciliationCount() const { return m_partialReconciliationCount; }
    [[nodiscard]] bool isDebouncePending() const { return m_debounce.isActive(); }
    [[nodiscard]] int debounceInterval() const { return m_debounce.interval(); }

Q_SIGNALS:
    // Every batch of the tree monitor, before the debounce: the pipeline raises the last activity of
    // pending extracted folders from it.
    void downloadsTreeChanged(const quorvel::DownloadsTreeChangeEvent& event);
    // A reconciliation committed; the index query reloads.
    void downloadsIndexReconciled();
    // The debounced reconciliation after tree events finished; the pipeline picks up extracted folders
    // whose activity settled.
    void treeChangesReconciled();
    void indexedFileCountChanged(qint64 count);

private:
    // What the background scan found, and over which part of the tree (none: the whole tree).
    struct Scan
    {
        std::expected<QList<DownloadFileSnapshot>, DownloadsFileScannerError> snapshots;
        std::optional<DownloadsIndexScope> scope;
    };

    QCoro::Task<> reconcileAfterTreeEvents();
    // The part of the tree the next pass looks at, none for the whole tree; starts gathering anew.
    [[nodiscard]] std::optional<DownloadsIndexScope> takeScope(const QString& root);
    [[nodiscard]] static Scan scan(DownloadsFileScanner& scanner, const QString& root,
                                   const std::optional<DownloadsIndexScope>& scope);
    [[nodiscard]] static bool asksForRescan(const DownloadsTreeChangeEvent& event);
    void setIndexedFileCount(qint64 count);
    // After a failed pass the index is as it was: the count shown is the database's, which the
    // last pass of this run (if any) no longer tells.
    QCoro::Task<> showStoredFileCount();

    ControllerContext& m_context;
    Actor<DownloadsFileScanner> m_scanner;
    std::unique_ptr<DownloadsTreeEventMonitor> m_treeMonitor;
    QTimer m_debounce;
    DownloadsTreeChangeSet m_changes; // since the last pass began
    bool m_wholeTreeNeeded = true;
    QString m_lastPassRoot; // of the last pass that committed
    bool m_takingPendingEvents = false;
    bool m_restartTreeMonitor = false;
    bool m_scanRequested = false;
    std::function<bool()> m_deferWhile;
    std::chrono::milliseconds m_maximumLag = defaultMaximumLag;
    bool m_passDeferred = false;
    QElapsedTimer m_sinceLastPass;
    qint64 m_indexedFileCount = 0;
    int m_completedReconciliationCount = 0;
    int m_partialReconciliationCount = 0;
};

} // namespace quorvel
