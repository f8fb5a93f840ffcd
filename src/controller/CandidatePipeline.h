#pragma once

#include "controller/CandidateOrigin.h"
#include "controller/ExistingFileOrganizationScope.h"
#include "controller/PendingCandidate.h"
#include "controller/PendingItemReport.h"
#include "core/ArchiveDay.h"
#include "core/ArchiveEngineResults.h"
#include "core/KnownFileSet.h"
#include "core/TopLevelFileSnapshot.h"
#include "extraction/ExtractionRecognition.h"
#include "records/FilingUndoEntry.h"
#include "records/OperationRecord.h"
#include "records/TakenBackItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DirectoryEventMonitor;
struct ControllerContext;
struct DirectoryChangeEvent;
struct DownloadsTreeChangeEvent;
struct FileFinalizationEvent;
struct ManagedDayFolder;

// What the pipeline asks of the rest of the controller. Unset hooks do nothing.
struct CandidatePipelineHooks
{
    std::function<void(const QString& message)> revokeFolderAccess;
    std::function<void(const QString& message)> pauseAfterBlockingFailure;
    std::function<bool()> blockingFailureRequiresRestart;
    std::function<void()> refreshTodayFilesNow;
    // The store's failure, when the recent records could not be read back.
    std::function<QCoro::Task<std::optional<QString>>()> refreshRecentOperations;
    std::function<QCoro::Task<>(int succeeded, int failed)> sendBatchNotification;
};

// New downloads: the baseline of what was already there, the root monitor, pending candidates,
// scans, processing and back-off. Owns the baseline and the pending set.
class CandidatePipeline : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        std::chrono::milliseconds rootDebounce{250};
        std::chrono::milliseconds retryTick{1000};
        // Also look right when a waiting item's quiet interval ends, if that comes before the tick.
        bool retryWhenQuiet = true;
    };

    static constexpr Uptime fileQuietInterval = std::chrono::seconds(2);
    static constexpr int indexedArchivesPerRecognition = 500;
    // Items filed per batch: one preparation per day folder, one engine call for the moves, one sync
    // per day folder and one history transaction for the records.
    static constexpr qsizetype batchSize = 256;
    static constexpr Uptime progressInterval = std::chrono::milliseconds(250);

    explicit CandidatePipeline(ControllerContext& context, QObject* parent = nullptr);
    ~CandidatePipeline() override;

    void setHooks(CandidatePipelineHooks hooks) { m_hooks = std::move(hooks); }
    void setTiming(Timing timing) { m_timing = timing; }

    // Replaces the baseline with every item now directly in the Downloads folder (empty without a
    // folder). On a listing failure the baseline keeps its content and the failure's text is
    // returned: the caller revokes access with it.
    [[nodiscard]] std::optional<QString> captureCurrentFilesAsBaseline();
    // The items of the baseline and every item filed since: not new downloads.
    [[nodiscard]] const KnownFileSet& baseline() const { return m_baseline; }
    void clearBaseline() { m_baseline.clear(); }

    void startRootMonitor();
    void stopRootMonitor();
    [[nodiscard]] bool isRootMonitorRunning() const;
    void handleRootEvent(const DirectoryChangeEvent& event);

    void stopAllFinalizationMonitors();
    // Empties the pending map and the identities in flight.
    void clearPendingCandidates();
    void dropRuntimeCandidates();
    void dropExtractedFolderCandidates();
    void removePendingCandidate(const QString& identity);
    void cancelRetry();
    void scheduleRetryIfNeeded();
    [[nodiscard]] bool isRetryScheduled() const { return m_retryTimer.isActive(); }
    [[nodiscard]] std::chrono::milliseconds retryRemaining() const { return m_retryTimer.remainingTimeAsDuration(); }

    QCoro::Task<> processDelayedDownloadsIfNeeded();
    // One scan: reconcile, optionally discover, then process every pending candidate once. A
    // request made while a scan runs is remembered and served by exactly one further scan.
    QCoro::Task<> scanAndProcessCandidates(bool discoverAutomaticFiles);
    [[nodiscard]] bool isScanInProgress() const { return m_scanInProgress; }
    [[nodiscard]] int completedScanCount() const { return m_completedScans; }

    // Stores a candidate unless this file is pending already; false when it was not stored (a file
    // whose monitor cannot start, evidence that does not fit). The caller checks isPending() first.
    // A pending entry of an earlier file with the same identity gives way.
    bool enqueuePendingCandidate(const TopLevelFileSnapshot& snapshot, CandidateOrigin origin,
                                 ExistingFileOrganizationScope scope,
                                 const std::optional<ExtractedFolderEvidence>& extractedFolder);
    [[nodiscard]] bool isPending(const QString& identity) const { return m_pending.contains(identity); }
    // Pending as this very file, not as an earlier one whose inode it was given.
    [[nodiscard]] bool isPending(const TopLevelFileSnapshot& file) const;
    [[nodiscard]] const PendingCandidate* pendingCandidate(const QString& identity) const;
    [[nodiscard]] qsizetype pendingCount() const { return m_pending.size(); }
    void handleFinalizationEvent(const FileFinalizationEvent& event, const QString& identity);
    // A change inside a pending extracted folder (or one the tree monitor could not place) restarts
    // its quiet interval.
    void noteDownloadsTreeChange(const DownloadsTreeChangeEvent& event);

    // The recognition of the extracted folders among a top-level listing (empty when that
    // organisation is off or the folder changed meanwhile).
    QCoro::Task<ExtractionRecognition> identifyExtractedFolders(QList<TopLevelFileSnapshot> snapshots, QString root);
    // Every pending item with the reason it waits, for the status command.
    [[nodiscard]] QList<PendingItemReport> pendingItemReports() const;
    // False once a write-lease probe was refused by the system: "open by another process" cannot
    // be told then, and the status command says so.
    [[nodiscard]] bool canTellOpenFiles() const { return m_canTellOpenFiles; }

    // Saving a record or a managed folder; false (and organisation blocked) when the store failed.
    QCoro::Task<bool> persistOperation(OperationRecord record);
    // Records, with what taking their filings back needs, in one transaction that also drops the filing
    // intents they settle; the recent list is read back after them unless the caller does that itself.
    QCoro::Task<bool> persistOperations(QList<OperationRecord> records, QList<QUuid> intentIds,
                                        QList<FilingUndoEntry> undoEntries = {}, bool refreshRecent = true);
    QCoro::Task<bool> persistManagedFolder(ManagedDayFolder folder);
    // Removes the record of a day folder that is gone.
    QCoro::Task<bool> forgetManagedFolder(QString id);

    // Items the user took back out of their day folders are not filed again by themselves: the
    // baseline keeps them out in immediate mode, and a saved list (identity, size, modification time)
    // in delayed mode, which ignores the baseline. Written before the item moves back; false (and
    // organisation blocked) when the store failed.
    QCoro::Task<bool> rememberTakenBack(TopLevelFileSnapshot item);
    // Explicitly organising existing files takes them up again.
    QCoro::Task<> forgetTakenBackItems();
    [[nodiscard]] bool isTakenBack(const TopLevelFileSnapshot& item) const;
    // The batch of the latest scan that filed something; shared by its records' undo entries.
    [[nodiscard]] const QUuid& lastFiledBatch() const { return m_lastFiledBatch; }

Q_SIGNALS:
    // A scan ended (after its batch report), for tests and the status command.
    void scanFinished();

private:
    struct Scan;
    enum class Continuation { nextCandidate, stopProcessing };
    // A candidate found final and due, with the day it goes to.
    struct ReadyItem
    {
        QString identity;
        TopLevelFileSnapshot fresh;
        ArchiveDay day;
        ArchiveDay today;
        HistoryOperationTrigger trigger = HistoryOperationTrigger::automaticDownload;
        bool isRuntime = true;
    };
    // A day folder of a batch and what was decided about it.
    struct Target
    {
        ArchiveDay day;
        ArchiveDay today;
        ArchiveFolderPreparationResult preparation;
        std::optional<QString> error;
        bool managed = false;
        bool discarded = false;
    };
    // An item of a batch that passed its last checks.
    struct Filing
    {
        ReadyItem item;
        PendingCandidate candidate;
        qsizetype target = 0;
        QUuid recordId;
        ArchiveFileMoveResult result;
    };

    QCoro::Task<> runScan(Scan& scan);
    Continuation examineCandidate(const QString& identity, Scan& scan);
    QCoro::Task<Continuation> fileBatch(QList<ReadyItem> items, Scan& scan);
    QCoro::Task<bool> saveRecords(Scan& scan, QList<QUuid> intentIds, bool lastOfScan = false);
    QCoro::Task<bool> refreshRecentRecords();
    QCoro::Task<bool> settleEarlierIntents(QString root);
    QCoro::Task<bool> loadTakenBackItems();
    // Drops the entries of listed items that changed since they were taken back.
    QCoro::Task<> forgetChangedTakenBackItems(QList<TopLevelFileSnapshot> listing);
    [[nodiscard]] static TakenBackItem takenBackItem(const TopLevelFileSnapshot& item);
    void showProgress(Scan& scan);
    [[nodiscard]] static HistoryFileCategory categoryOf(const Filing& filing);
    QCoro::Task<> reportBatch(const Scan& scan);
    void finishScan();
    void blockAfterRecordFailure(const QString& description);
    void reconcilePending(Scan& scan);
    void discover(Scan& scan);
    [[nodiscard]] bool automaticOrganizationRuns() const;
    [[nodiscard]] bool runtimeWorldChanged(qint64 generation) const;
    [[nodiscard]] Uptime lastActivityOf(const TopLevelFileSnapshot& file, Uptime now) const;
    [[nodiscard]] bool isBrowserPlaceholder(const TopLevelFileSnapshot& file, const Scan& scan) const;
    void setWaitingReason(const QString& identity, const QString& reason);
    void startScanTask(bool discoverAutomaticFiles);
    void runDebouncedRootScan();
    [[nodiscard]] std::chrono::milliseconds retryDelay() const;

    ControllerContext& m_context;
    CandidatePipelineHooks m_hooks;
    Timing m_timing;
    KnownFileSet m_baseline;
    QHash<QString, PendingCandidate> m_pending;
    QSet<QString> m_processingIdentities;
    std::unique_ptr<DirectoryEventMonitor> m_rootMonitor;
    QTimer m_rootDebounce;
    bool m_rootNeedsRearm = false;
    QTimer m_retryTimer;
    bool m_scanInProgress = false;
    bool m_scanRequested = false;
    bool m_canTellOpenFiles = true;
    int m_completedScans = 0;
    bool m_intentsSettled = false;
    bool m_refreshTodayAfterScan = false;
    QHash<QString, TakenBackItem> m_takenBack; // by identity
    bool m_takenBackLoaded = false;
    QUuid m_lastFiledBatch;
};

} // namespace quorvel
