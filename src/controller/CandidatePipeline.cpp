/*
 * Turns items found in the Downloads folder into filed items with saved records. Directory events,
 * the retry timer and outside calls lead to scanAndProcessCandidates(), which runs one scan at a
 * time and folds further requests into one follow-up. A scan settles leftovers of an earlier run,
 * lists the folder, brings m_pending up to date, examines the candidates and files the ready ones
 * in batches. Coroutines check a QPointer to the pipeline after a wait before they touch its
 * members again, because the object may be gone by then.
 */
#include "controller/CandidatePipeline.h"

#include "controller/AutomaticOrganizationPolicy.h"
#include "controller/BatchStatus.h"
#include "controller/CandidateWaitingReason.h"
#include "controller/ControllerContext.h"
#include "controller/ExistingFileDateResolver.h"
#include "controller/SupportedSourceURL.h"
#include "core/ArchiveEngineBatch.h"
#include "core/BrowserPlaceholderRule.h"
#include "core/DeferredFolderSyncs.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "extraction/ArchiveManifestReader.h"
#include "extraction/ExtractedFolderMove.h"
#include "monitoring/DirectoryEventMonitor.h"
#include "monitoring/DownloadsTreeChangeEvent.h"
#include "monitoring/DownloadsTreeEventFlag.h"
#include "platform/FileInUseProbe.h"
#include "platform/FileSystemClock.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "records/FileTypeClassifier.h"
#include "records/IndexedDownloadFileLocationResolver.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace quorvel {

namespace Reason = CandidateWaitingReason;

// The state of one scan: what was listed, what the recogniser proved, and the batch's tallies.
struct CandidatePipeline::Scan
{
    // The folder as it was when the scan began. It is compared with the current one after a wait,
    // so that a change of folder ends the scan.
    QString root;
    // When false, discover() adds nothing and the scan works only on candidates that are already
    // pending.
    bool discoverAutomaticFiles = false;
    // Looking the zone up costs more than examining an item; a scan lasts a few seconds at most.
    ArchiveCalendar calendar = ControllerContext::calendar();
    QList<TopLevelFileSnapshot> listing;
    // The listing keyed by identity, widened by reconcilePending() with pending items from
    // subfolders. A candidate whose identity is missing here is not examined.
    QHash<QString, TopLevelFileSnapshot> table;
    ExtractionRecognition recognition;
    // The tallies run over all batches of the scan, so progress texts and the final report show
    // totals and not the last batch alone.
    int succeeded = 0;
    int failed = 0;
    // Successful filings into day folders that are not managed; a value above zero adds the note
    // about existing folders to the status text.
    int existingFolderCount = 0;
    // This flag and the next one suppress the tally and the notification, so that a failure is not
    // covered by a message of success.
    bool recordFailed = false;
    bool managedFolderFailed = false;
    // Candidates found final and due, waiting for the next batch, and records not yet saved.
    QList<ReadyItem> ready;
    // saveRecords() takes the whole list out in one step, so a record is not handed to the store a
    // second time by a later batch.
    QList<OperationRecord> unsavedRecords;
    // Undo entries of the successful filings among the unsaved records.
    QList<FilingUndoEntry> unsavedUndoEntries;
    // One id for the whole scan, however many calls of fileBatch() it takes, so the undo entries
    // of all its batches belong to one group.
    QUuid batchId = QUuid::createUuid();
    // Set when the examination starts, so the first progress text comes no sooner than one
    // progressInterval later.
    Uptime lastProgress{};
    // Saved records the recent list does not show yet, and when it was last read back.
    bool recentStale = false;
    Uptime lastRecentRefresh{};
};

namespace {

constexpr Uptime folderQuietInterval = ExtractedFolderFinalization::quietInterval;

// The wait doubles with the failures of a candidate and is capped at a minute: 1 failure gives 2
// s, 3 give 8 s, 5 give 32 s, and from 6 on it is 60 s. The test for 6 comes before the shift, so
// a large count is not used as a shift width.
std::chrono::seconds backOff(int failureCount)
{
    return std::chrono::seconds(failureCount >= 6 ? 60 : std::min(qint64(1) << failureCount, qint64(60)));
}

// The scope says something only about manual candidates. Runtime candidates are queued with
// topLevel as well, so the origin has to be tested first.
HistoryOperationTrigger triggerOf(const PendingCandidate& candidate)
{
    if (candidate.origin == CandidateOrigin::runtimeDownload)
        return HistoryOperationTrigger::automaticDownload;
    return candidate.organizationScope == ExistingFileOrganizationScope::topLevel
               ? HistoryOperationTrigger::manualTopLevel
               : HistoryOperationTrigger::manualDeep;
}

// Makes a record with an id of its own, for an attempt that never gets as far as an intent.
// Filings in fileBatch() build their record directly instead, because it must carry the id of the
// intent.
OperationRecord recordOf(const QString& fileName, const QString& source, const QString& destination, bool succeeded,
                         const std::optional<QString>& errorMessage, std::optional<HistoryFileCategory> category,
                         HistoryOperationTrigger trigger, const QDateTime& now)
{
    return OperationRecord(QUuid::createUuid(), fileName, source, destination, now, succeeded, errorMessage, category,
                           trigger, HistoryOperationKind::fileMove);
}

// Only the file name is lowered, so a suffix of the policy matches only if it is itself in lower
// case.
bool hasTemporarySuffix(const QString& fileName, const DownloadCandidatePolicy& policy)
{
    const QString lowered = fileName.toLower();
    return std::ranges::any_of(policy.temporarySuffixes(),
                               [&](const QString& suffix) { return lowered.endsWith(suffix); });
}

} // namespace

CandidatePipeline::CandidatePipeline(ControllerContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    // A single-shot timer that handleRootEvent() starts again for each event acts as a debounce:
    // it fires once the events have stopped for the whole interval.
    m_rootDebounce.setSingleShot(true);
    connect(&m_rootDebounce, &QTimer::timeout, this, &CandidatePipeline::runDebouncedRootScan);
    // Fires once per arming; finishScan() arms it again for as long as candidates are pending.
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this,
            [this] { startScanTask(/*discoverAutomaticFiles=*/!m_context.state.isPaused()); });
}

// Copies of a candidate share its monitor, so dropping m_pending alone would not surely end the
// monitors; they are stopped explicitly.
CandidatePipeline::~CandidatePipeline()
{
    stopRootMonitor();
    stopAllFinalizationMonitors();
}

// Returns the error text, or nothing on success. The new set is built aside and moved in only
// after the listing succeeded, so a folder that cannot be read leaves the old baseline in force.
// Without a folder the baseline is emptied, which counts as success.
std::optional<QString> CandidatePipeline::captureCurrentFilesAsBaseline()
{
    if (!m_context.downloadsPath) {
        m_baseline.clear();
        return std::nullopt;
    }
    const auto listing = m_context.scanner.snapshotsDirectlyInside(*m_context.downloadsPath);
    if (!listing)
        return tr("无法读取“下载”文件夹：") + listing.error().description();
    KnownFileSet baseline;
    for (const TopLevelFileSnapshot& snapshot : *listing)
        baseline.insert(snapshot);
    m_baseline = std::move(baseline);
    return std::nullopt;
}

// --- Root monitor ----------------------------------------------------------------------------

bool CandidatePipeline::automaticOrganizationRuns() const
{
    // This holds back automatic filing only. Manual candidates are not subject to it and are
    // examined during a pause too.
    return !m_context.state.isPaused() && m_context.preferences.onboardingCompleted();
}

// Does nothing while a monitor is running, so it can be called again after any change of state.
// The new monitor is kept in a local variable until start() has succeeded; a failed start leaves
// m_rootMonitor as it was and shows the reason.
void CandidatePipeline::startRootMonitor()
{
    if (!automaticOrganizationRuns() || !m_context.state.hasFolderAccess() || !m_context.downloadsPath)
        return;
    if (m_rootMonitor && m_rootMonitor->isRunning())
        return;
    auto monitor = std::make_unique<DirectoryEventMonitor>(m_context.inotifyHub, *m_context.downloadsPath);
    // The callback can outlive this object, and so can the call it posts, so the pointer is tested
    // both on delivery and when the posted call runs.
    QPointer<CandidatePipeline> self(this);
    const auto started = monitor->start([self](const DirectoryChangeEvent& event) {
        // Posted, so the handler never runs a scan inside the monitor's own delivery.
        if (self)
            QTimer::singleShot(0, self.data(), [self, event] {
                if (self)
                    self->handleRootEvent(event);
            });
    });
    if (!started) {
        m_context.state.setStatusMessage(tr("无法监控“下载”文件夹：") + started.error().description());
        return;
    }
    m_rootMonitor = std::move(monitor);
}

// Also cancels a scan that still waits in the debounce timer and a rearm that was asked for, so
// that neither acts on a monitor started later.
void CandidatePipeline::stopRootMonitor()
{
    m_rootDebounce.stop();
    m_rootNeedsRearm = false;
    if (m_rootMonitor) {
        m_rootMonitor->stop();
        m_rootMonitor.reset();
    }
}

bool CandidatePipeline::isRootMonitorRunning() const
{
    return m_rootMonitor && m_rootMonitor->isRunning();
}

// Gathers a burst of events into one scan, since each event starts the debounce interval again.
// Events during a pause are dropped without starting the timer.
void CandidatePipeline::handleRootEvent(const DirectoryChangeEvent& event)
{
    if (m_context.state.isPaused())
        return;
    // Joined with the earlier value, because an ordinary event later in the burst must not cancel
    // the rearm that an earlier one needs.
    m_rootNeedsRearm = m_rootNeedsRearm || event.requiresRearm();
    m_rootDebounce.start(m_timing.rootDebounce);
}

void CandidatePipeline::runDebouncedRootScan()
{
    // Read and cleared in one step, so that an event arriving during the scan can ask for a rearm
    // of its own.
    const bool rearm = std::exchange(m_rootNeedsRearm, false);
    if (rearm && m_rootMonitor) {
        // The watch is renewed before the scan lists the folder, so that changes made while the
        // scan runs can be noticed again. If that fails, access is given up and no scan follows.
        if (auto rearmed = m_rootMonitor->rearm(); !rearmed) {
            if (m_hooks.revokeFolderAccess)
                m_hooks.revokeFolderAccess(tr("文件夹监听已中断，请重新授权：") + rearmed.error().description());
            return;
        }
    }
    // Merged into a scan already running, the refresh waits for that scan's end: a long run would
    // otherwise relist today's folder at every pause in the events it causes itself.
    if (m_scanInProgress) {
        m_refreshTodayAfterScan = true;
        startScanTask(/*discoverAutomaticFiles=*/true);
        return;
    }
    // The pointer is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, while the captures of this temporary lambda would be gone after the first suspension.
    [](QPointer<CandidatePipeline> self) -> QCoro::Task<> {
        try {
            co_await self->scanAndProcessCandidates(/*discoverAutomaticFiles=*/true);
        } catch (...) {
            co_return;
        }
        // The scan may have waited for a long time, so the pipeline has to be checked again before
        // its hook is used.
        if (self && self->m_hooks.refreshTodayFilesNow)
            self->m_hooks.refreshTodayFilesNow();
    }(this);
}

// --- Pending candidates ----------------------------------------------------------------------

bool CandidatePipeline::enqueuePendingCandidate(const TopLevelFileSnapshot& snapshot, CandidateOrigin origin,
                                                ExistingFileOrganizationScope scope,
                                                const std::optional<ExtractedFolderEvidence>& extractedFolder)
{
    // The same file is queued already; returning here keeps its monitor, its quiet time and its
    // back-off.
    if (isPending(snapshot))
        return false;
    // isPending() compares the incarnation too, so an entry still found under this identity
    // belongs to another file. It has to go, and its monitor has to stop, before the new candidate
    // takes over the key.
    removePendingCandidate(snapshot.identity);
    const Uptime now = m_context.uptime();
    // A folder starts its full wait now. A file is credited with the time it has already been left
    // unchanged.
    const Uptime lastActivity = extractedFolder ? now : lastActivityOf(snapshot, now);
    PendingCandidate candidate;
    candidate.snapshot = snapshot;
    candidate.finalization.quietInterval = fileQuietInterval;
    candidate.finalization.lastActivityUptime = lastActivity;
    candidate.origin = origin;
    candidate.organizationScope = scope;
    candidate.waitingReason = Reason::stillChanging();

    if (!extractedFolder) {
        // Shared, because candidates are copied, for example into a Filing, and the copies must
        // refer to the one running monitor.
        auto monitor = std::make_shared<FileFinalizationMonitor>(
            m_context.inotifyHub, snapshot.url, FileFinalizationMonitor::defaultEventMask, nullptr, m_context.uptime);
        QPointer<CandidatePipeline> self(this);
        // The callback carries the identity and not a pointer to the candidate, since the entry
        // can be removed or replaced before the posted call runs.
        const QString identity = snapshot.identity;
        const auto started = monitor->start(lastActivity, [self, identity](const FileFinalizationEvent& event) {
            // Posted: handling may remove the candidate, and with it this very monitor.
            if (self)
                QTimer::singleShot(0, self.data(), [self, identity, event] {
                    if (self)
                        self->handleFinalizationEvent(event, identity);
                });
        });
        // examineCandidate() never takes a file without a monitor for final, so queueing it would
        // only make it wait for good. The status line names the file instead.
        if (!started) {
            m_context.state.setStatusMessage(tr("无法确认“%1”已最终落盘，未移动该文件。").arg(snapshot.fileName));
            return false;
        }
        // The starting point for observe(), which gets the current size and modification time at
        // each examination.
        candidate.finalization.lastSize = snapshot.size;
        candidate.finalization.lastModificationTime = snapshot.modificationTimestamp;
        candidate.finalizationMonitor = std::move(monitor);
    } else {
        // The setting can have been switched off since the recognition, and evidence for another
        // identity would describe a different folder. In both cases nothing is queued.
        if (!m_context.state.organizeExtractedFoldersEnabled() || extractedFolder->folderIdentity != snapshot.identity)
            return false;
        candidate.extractedFolder = extractedFolder;
        // A folder has no monitor of its own. Activity inside it is reported through
        // noteDownloadsTreeChange(), and each examination hands the newly recognised tree to
        // observe().
        candidate.folderFinalization.emplace(extractedFolder->tree, now);
    }
    m_pending.insert(snapshot.identity, std::move(candidate));
    return true;
}

// A file has been quiet since its change time: the kernel moves it with everything the file's monitor
// would report, and nothing outside the kernel can set it. So what sat in Downloads does not wait
// again, and a download found late waits only what is left of its interval. Only where this
// machine's clock stamped that time: a server's clock running behind would pass a file still being
// written.
Uptime CandidatePipeline::lastActivityOf(const TopLevelFileSnapshot& file, Uptime now) const
{
    // Without a change time that can be compared with the local clock the file gets no credit and
    // waits its full interval from now.
    if (!file.statusChangeTimestamp || !FileSystemClock::stampsWithThisMachinesClock(file.url))
        return now;
    const Uptime quietFor = m_context.fileSystemNow() - *file.statusChangeTimestamp;
    // The clamp treats a change time in the future as now and limits the credit to one interval.
    // If the interval were 5 s, a file unchanged for 2 s would have 3 s left to wait, and one
    // unchanged for an hour none.
    return now - std::clamp(quietFor, Uptime::zero(), fileQuietInterval);
}

// An inode number can be given to a new file after the old one is deleted, so the identity alone
// does not prove that this is the file that was queued.
bool CandidatePipeline::isPending(const TopLevelFileSnapshot& file) const
{
    const auto found = m_pending.constFind(file.identity);
    return found != m_pending.constEnd() && isSameFile(found.key(), found->snapshot.incarnation, file);
}

// Null when nothing is pending under the identity. The pointer leads into m_pending, so it must
// not be kept across a change of that container.
const PendingCandidate* CandidatePipeline::pendingCandidate(const QString& identity) const
{
    const auto found = m_pending.constFind(identity);
    return found == m_pending.constEnd() ? nullptr : &found.value();
}

void CandidatePipeline::handleFinalizationEvent(const FileFinalizationEvent& event, const QString& identity)
{
    const auto found = m_pending.find(identity);
    // Events are posted, so the candidate may have been filed or dropped before its event is
    // handled.
    if (found == m_pending.end())
        return;
    // The time only moves forward. A posted event can arrive after an examination has noted later
    // activity, and it must not shorten the wait.
    if (event.observedUptime > found->finalization.lastActivityUptime)
        found->finalization.lastActivityUptime = event.observedUptime;
    found->waitingReason = Reason::stillChanging();
    // The monitor can no longer vouch for the file. The scan started here lets reconcilePending()
    // replace a monitor that has stopped.
    if (event.invalidatesMonitor())
        startScanTask(/*discoverAutomaticFiles=*/!m_context.state.isPaused());
}

void CandidatePipeline::noteDownloadsTreeChange(const DownloadsTreeChangeEvent& event)
{
    using namespace DownloadsTreeEventFlag;
    if (!m_context.state.hasFolderAccess())
        return;
    // Events the monitor lost or could not place may have touched any folder.
    constexpr quint32 unplacedChanges = mustScanSubDirs | userDropped | kernelDropped | eventIdsWrapped | rootChanged;
    // One such flag among the events is enough to restart the wait of all folder candidates,
    // whatever paths the event names.
    const bool touchesEverything = std::any_of(event.flags.cbegin(), event.flags.cend(),
                                               [](quint32 flags) { return (flags & unplacedChanges) != 0; });
    const Uptime now = m_context.uptime();
    for (PendingCandidate& candidate : m_pending) {
        // File candidates are left out, since their own monitors report their activity.
        if (!candidate.extractedFolder || !candidate.folderFinalization)
            continue;
        const QString folder = PosixPath::standardized(candidate.snapshot.url);
        const bool inside =
            touchesEverything || std::any_of(event.paths.cbegin(), event.paths.cend(), [&](const QString& path) {
                // The added slash keeps siblings apart: for the folder /d/app the path /d/app/x
                // counts as inside, while /d/app2 does not.
                return path == folder || path.startsWith(folder + u'/');
            });
        if (inside)
            candidate.folderFinalization->noteActivity(now);
    }
}

// Does nothing for an unknown identity. The monitor is stopped explicitly because a copy of the
// candidate may still hold it after the entry is erased.
void CandidatePipeline::removePendingCandidate(const QString& identity)
{
    if (const auto found = m_pending.find(identity); found != m_pending.end()) {
        found->stopMonitor();
        m_pending.erase(found);
    }
}

void CandidatePipeline::stopAllFinalizationMonitors()
{
    for (const PendingCandidate& candidate : std::as_const(m_pending))
        candidate.stopMonitor();
}

// Also forgets which items are in work. A batch that is suspended before its re-validation finds
// its items missing from m_pending afterwards and abandons them.
void CandidatePipeline::clearPendingCandidates()
{
    stopAllFinalizationMonitors();
    m_pending.clear();
    m_processingIdentities.clear();
}

// Manual candidates stay queued. erase() already returns the next position, so the iterator is
// advanced only in the other branch.
void CandidatePipeline::dropRuntimeCandidates()
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->origin == CandidateOrigin::runtimeDownload) {
            it->stopMonitor();
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops folders whatever their origin and keeps the files, with the same iterator rule as
// dropRuntimeCandidates().
void CandidatePipeline::dropExtractedFolderCandidates()
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->isFolder()) {
            it->stopMonitor();
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

// The candidate may have been removed during a wait; a missing entry is ignored and not created
// anew, as operator[] would do.
void CandidatePipeline::setWaitingReason(const QString& identity, const QString& reason)
{
    if (const auto found = m_pending.find(identity); found != m_pending.end())
        found->waitingReason = reason;
}

QList<PendingItemReport> CandidatePipeline::pendingItemReports() const
{
    QList<PendingItemReport> reports;
    reports.reserve(m_pending.size());
    for (const PendingCandidate& candidate : m_pending)
        reports.append({candidate.snapshot.url, candidate.origin, candidate.waitingReason});
    // m_pending is keyed by identity, an order that means nothing to a reader; sorting by path
    // keeps the list steady between calls.
    std::ranges::sort(reports, {}, &PendingItemReport::path);
    return reports;
}

// --- Retry and delayed downloads ---------------------------------------------------------------

void CandidatePipeline::cancelRetry()
{
    m_retryTimer.stop();
}

// The timer is stopped first, so an empty queue leaves no tick behind.
void CandidatePipeline::scheduleRetryIfNeeded()
{
    m_retryTimer.stop();
    if (!m_pending.isEmpty())
        m_retryTimer.start(retryDelay());
}

// A tick every second, and one right when a waiting item's quiet interval ends if that comes
// sooner: a finished download is then filed at the end of its quiet interval, not up to a whole
// tick later. Items already quiet (locked, backing off) keep the plain tick.
std::chrono::milliseconds CandidatePipeline::retryDelay() const
{
    using std::chrono::milliseconds;
    constexpr milliseconds margin(5);
    const Uptime now = m_context.uptime();
    milliseconds delay = m_timing.retryTick;
    // Without this option the plain tick is used, and the quiet intervals have no influence on the
    // timer.
    if (!m_timing.retryWhenQuiet)
        return delay;
    for (const PendingCandidate& candidate : m_pending) {
        const Uptime quietAt = candidate.quietAt(fileQuietInterval, folderQuietInterval);
        // Rounding up and adding the margin put the tick just after the end of the interval; a
        // tick slightly too early would find the item still waiting. For example, 300.4 ms left
        // become 301 + 5 = 306 ms.
        if (quietAt > now && quietAt - now < delay)
            delay = std::chrono::ceil<milliseconds>(quietAt - now) + margin;
    }
    // Rounding and margin can push the delay past the tick. With a tick of 1000 ms and 998 ms
    // left, the sum of 1003 ms is cut back to 1000 ms.
    return std::min(delay, m_timing.retryTick);
}

// Starts a scan that nobody waits for. The task is dropped on purpose: a QCoro task begins at once
// and goes on without its handle. Exceptions are therefore caught inside, as no caller could
// receive them.
void CandidatePipeline::startScanTask(bool discoverAutomaticFiles)
{
    [](QPointer<CandidatePipeline> self, bool discover) -> QCoro::Task<> {
        try {
            co_await self->scanAndProcessCandidates(discover);
        } catch (...) {
            // A scan cut short by the stores going away has nothing left to report.
        }
    }(this, discoverAutomaticFiles);
}

// In delayed organisation an item becomes due when the day changes, which causes no file event.
// This gives such items a scan of their own, and does nothing in immediate mode, during a pause or
// before onboarding is completed.
QCoro::Task<> CandidatePipeline::processDelayedDownloadsIfNeeded()
{
    if (!m_context.state.delayedOrganizationEnabled() || !automaticOrganizationRuns())
        co_return;
    co_await scanAndProcessCandidates(/*discoverAutomaticFiles=*/true);
}

// --- Extracted folders -------------------------------------------------------------------------

QCoro::Task<ExtractionRecognition> CandidatePipeline::identifyExtractedFolders(QList<TopLevelFileSnapshot> snapshots,
                                                                               QString root)
{
    // An empty recognition is more than a lack of news: examineCandidate() removes a pending
    // folder for which the scan has no evidence.
    if (!m_context.state.organizeExtractedFoldersEnabled() || snapshots.isEmpty())
        co_return ExtractionRecognition::empty();
    QList<TopLevelFileSnapshot> folders;
    for (const TopLevelFileSnapshot& snapshot : snapshots)
        if (m_context.scanner.isExtractedFolderCandidate(snapshot))
            folders.append(snapshot);
    // With no folder to explain, there is no need to collect archives or to query the stores.
    if (folders.isEmpty())
        co_return ExtractionRecognition::empty();

    QStringList archives;
    for (const TopLevelFileSnapshot& snapshot : snapshots) {
        // Only complete, visible, regular files can serve as the archive a folder came from. A
        // temporary suffix marks a download that is still under way.
        if (snapshot.isRegularFile && !snapshot.isSymbolicLink && !snapshot.isHidden && !snapshot.isDirectory &&
            !snapshot.fileName.startsWith(u'.') && !hasTemporarySuffix(snapshot.fileName, m_context.scanner.policy()) &&
            ArchiveManifestReader::hasSupportedExtension(snapshot.fileName))
            archives.append(snapshot.url);
    }

    QPointer<CandidatePipeline> self(this);
    // An archive that was already filed no longer lies directly in the Downloads folder, so the
    // index is asked for archives too, up to indexedArchivesPerRecognition of them.
    if (m_context.downloadsIndexStore) {
        DownloadFileFilter filter;
        filter.category = HistoryFileCategory::archive;
        auto paging = m_context.downloadsIndexStore->read([filter](DownloadsIndexStore& store) {
            return store.page(filter, std::nullopt, indexedArchivesPerRecognition);
        });
        const auto page = co_await paging;
        if (!self)
            co_return ExtractionRecognition::empty();
        // A failed read of the index does not end the recognition; it goes on with the archives
        // found in the folder itself.
        if (page) {
            for (const IndexedDownloadFile& file : page->records) {
                if (!file.isPresent)
                    continue;
                // The index may be behind the disk, so an entry is used only when the resolver
                // finds an existing item for it.
                if (const auto path = IndexedDownloadFileLocationResolver::existingItemPath(file, root))
                    archives.append(*path);
            }
        }
    }

    QList<ManagedDayFolder> managedFolders;
    if (m_context.metadataStore) {
        auto loading =
            m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
        managedFolders = co_await loading;
        if (!self)
            co_return ExtractionRecognition::empty();
    }

    // The closure holds copies of its inputs, so it needs nothing from this object while the
    // pipeline waits for the answer.
    auto scanning = m_context.extractedFolderRecognizer.read(
        [folders, archives, managedFolders, root](ExtractedFolderRecognizer& recognizer) {
            return recognizer.scan(folders, archives, managedFolders, root);
        });
    ExtractionRecognition recognition = co_await scanning;
    // The answer belongs to the folder and the setting it was asked for. If either changed during
    // the wait, it is thrown away and not applied to something else.
    if (!self || !m_context.state.hasFolderAccess() || m_context.downloadsPath != root ||
        !m_context.state.organizeExtractedFoldersEnabled())
        co_return ExtractionRecognition::empty();
    co_return recognition;
}

// --- Scans -----------------------------------------------------------------------------------

QCoro::Task<> CandidatePipeline::scanAndProcessCandidates(bool discoverAutomaticFiles)
{
    // Without the stores a filing could not be recorded, so no scan starts at all.
    if (!m_context.hasRecordStores() || !m_context.downloadsPath || !m_context.state.hasFolderAccess())
        co_return;
    // Requests during a scan only set a flag. However many arrive, finishScan() starts one further
    // scan, and whether that one discovers new files depends on the pause state then, not on the
    // argument given here.
    if (m_scanInProgress) {
        m_scanRequested = true;
        co_return;
    }
    // Set before the first wait, so that a second call cannot start a scan of its own while this
    // one is suspended.
    m_scanInProgress = true;
    QPointer<CandidatePipeline> self(this);
    // The scan state lives in this coroutine's frame. The functions awaited below take it by
    // reference, which holds because this frame waits for them to end.
    Scan scan;
    scan.root = *m_context.downloadsPath;
    scan.discoverAutomaticFiles = discoverAutomaticFiles;
    try {
        co_await runScan(scan);
    } catch (...) {
        // Only a store or engine going away with the controller throws; nothing is left to report.
    }
    // Reached after an exception as well; otherwise m_scanInProgress would stay set and no later
    // scan could start.
    if (self)
        finishScan();
}

// The flag has to be cleared before the follow-up is started, because startScanTask() runs at once
// and would otherwise only set m_scanRequested again.
void CandidatePipeline::finishScan()
{
    m_scanInProgress = false;
    ++m_completedScans;
    // Serves a refresh that was put off by runDebouncedRootScan(). reportBatch() clears the flag
    // when it has refreshed the list already.
    if (std::exchange(m_refreshTodayAfterScan, false) && m_hooks.refreshTodayFilesNow)
        m_hooks.refreshTodayFilesNow();
    scheduleRetryIfNeeded();
    if (std::exchange(m_scanRequested, false))
        startScanTask(/*discoverAutomaticFiles=*/!m_context.state.isPaused());
    Q_EMIT scanFinished();
}

QCoro::Task<> CandidatePipeline::runScan(Scan& scan)
{
    QPointer<CandidatePipeline> self(this);
    // Done once, before anything new is filed. On failure the flag stays unset and the scan ends,
    // so the next scan tries again.
    if (!m_intentsSettled) {
        const bool settled = co_await settleEarlierIntents(scan.root);
        if (!self || !settled)
            co_return;
        m_intentsSettled = true;
    }
    // The list must be known before discover() runs, or an item that was taken back in an earlier
    // run would be filed again.
    if (!m_takenBackLoaded) {
        const bool loaded = co_await loadTakenBackItems();
        if (!self || !loaded)
            co_return;
    }
    auto listing = m_context.scanner.snapshotsDirectlyInside(scan.root);
    // A folder that cannot be listed is treated as lost access, not as an empty folder, which
    // would make reconcilePending() drop its candidates.
    if (!listing) {
        if (m_hooks.revokeFolderAccess)
            m_hooks.revokeFolderAccess(tr("无法扫描“下载”文件夹，请重新授权：") + listing.error().description());
        co_return;
    }
    scan.listing = std::move(*listing);

    scan.recognition = co_await identifyExtractedFolders(scan.listing, scan.root);
    // The recognition may have taken a while. A listing of a folder that is no longer the
    // authorised one must not be acted on.
    if (!self || !m_context.state.hasFolderAccess() || m_context.downloadsPath != scan.root)
        co_return;

    // Comes before discover(), so that an item changed since it was taken back is no longer held
    // back in this very scan.
    co_await forgetChangedTakenBackItems(scan.listing);
    if (!self)
        co_return;
    // Stale entries are removed before discovery, which can then queue a new file under the same
    // identity as a candidate of its own.
    reconcilePending(scan);
    discover(scan);

    // A copy of the keys, because examination and filing remove entries from m_pending while the
    // loop runs.
    const QList<QString> identities = m_pending.keys();
    scan.lastProgress = m_context.uptime();
    bool stopped = false;
    for (qsizetype index = 0; index < identities.size() && !stopped; ++index) {
        stopped = examineCandidate(identities[index], scan) == Continuation::stopProcessing;
        const bool last = stopped || index + 1 == identities.size();
        // Ready items are collected until a batch is full; the last candidate or a stop flushes
        // the rest. Were batchSize 3, seven ready items would be filed as 3, 3 and 1.
        if (scan.ready.size() < batchSize && !last)
            continue;
        if (!scan.ready.isEmpty()) {
            const Continuation next = co_await fileBatch(std::exchange(scan.ready, {}), scan);
            if (!self)
                co_return;
            stopped = stopped || next == Continuation::stopProcessing;
            if (!stopped && !last)
                showProgress(scan);
        }
    }
    // Records of attempts that moved nothing (and of a batch cut short) are saved all the same.
    co_await saveRecords(scan, QList<QUuid>(), /*lastOfScan=*/true);
    if (!self)
        co_return;
    co_await reportBatch(scan);
}

// A long scan shows its tally so far, a few times a second at most.
void CandidatePipeline::showProgress(Scan& scan)
{
    const Uptime now = m_context.uptime();
    // Stays silent while nothing has been counted, and after a failure of the records or the
    // managed folders, whose message a tally would replace.
    if (now - scan.lastProgress < progressInterval || (scan.succeeded == 0 && scan.failed == 0) || scan.recordFailed ||
        scan.managedFolderFailed)
        return;
    scan.lastProgress = now;
    QString message = batchStatus(scan.succeeded, scan.failed);
    if (scan.existingFolderCount > 0)
        message += existingFolderNote(scan.existingFolderCount);
    m_context.state.setStatusMessage(message);
}

void CandidatePipeline::reconcilePending(Scan& scan)
{
    for (const TopLevelFileSnapshot& snapshot : std::as_const(scan.listing))
        scan.table.insert(snapshot.identity, snapshot);
    // Items from immediate subfolders are not in the listing of the root. Each is looked up at its
    // own path and added only if the same identity is still there and the path is still a
    // supported source.
    for (const PendingCandidate& candidate : std::as_const(m_pending)) {
        const QString& identity = candidate.snapshot.identity;
        if (candidate.organizationScope != ExistingFileOrganizationScope::includingImmediateSubfolders ||
            scan.table.contains(identity))
            continue;
        const auto fresh = m_context.scanner.snapshot(candidate.snapshot.url);
        if (fresh && fresh->identity == identity && isSupportedSourceURL(candidate.snapshot.url, scan.root, 2))
            scan.table.insert(identity, *fresh);
    }

    // Gone, or its inode now belongs to a new file, which discovery takes up as such.
    for (const QString& identity : m_pending.keys()) {
        const auto listed = scan.table.constFind(identity);
        // An identity without a table entry is gone. One that is listed but not pending as the
        // same file has a different incarnation, so the old candidate goes as well.
        if (listed == scan.table.constEnd() || !isPending(*listed)) {
            removePendingCandidate(identity);
            m_processingIdentities.remove(identity);
        }
    }

    // A monitor that died (its file was replaced under the same identity, or the watch was lost)
    // is started afresh; the candidate keeps its back-off.
    for (const QString& identity : m_pending.keys()) {
        // A copy, since the entry is removed before its origin, scope and back-off are carried
        // over to the new one.
        const PendingCandidate old = m_pending.value(identity);
        if (old.isFolder() || (old.finalizationMonitor && old.finalizationMonitor->isRunning()))
            continue;
        removePendingCandidate(identity);
        // Should the new monitor fail to start, the item is no longer pending and nothing is
        // carried over.
        if (enqueuePendingCandidate(scan.table.value(identity), old.origin, old.organizationScope, std::nullopt)) {
            PendingCandidate& renewed = m_pending[identity];
            // Without this a file that keeps failing would start again with no back-off each time
            // its monitor is renewed.
            renewed.failureCount = old.failureCount;
            renewed.nextMoveAttempt = old.nextMoveAttempt;
        }
    }
}

void CandidatePipeline::discover(Scan& scan)
{
    // Pause and onboarding are checked here too, because a scan can be asked to discover while
    // automatic filing is off.
    if (!scan.discoverAutomaticFiles || !automaticOrganizationRuns())
        return;
    const QDateTime now = m_context.clock();
    const AutomaticOrganizationPolicy policy(m_context.state.delayedOrganizationEnabled(),
                                             ControllerContext::calendar());
    for (const TopLevelFileSnapshot& snapshot : std::as_const(scan.listing)) {
        // Evidence is the only way in for an extracted folder; an item without it has to pass as a
        // file.
        const auto evidence = scan.recognition.evidenceByFolderIdentity.constFind(snapshot.identity);
        const bool hasEvidence = evidence != scan.recognition.evidenceByFolderIdentity.constEnd();
        if (!hasEvidence && !m_context.scanner.policy().isFileCandidate(snapshot))
            continue;
        // Keeps items that are not due out of the queue. In immediate mode this is where baseline
        // files are left out, and the later checks rely on it.
        if (!policy.sourceDay(snapshot, m_baseline.contains(snapshot), now))
            continue;
        // An unchanged item that was moved back on request would otherwise be filed again by the
        // next scan.
        if (isTakenBack(snapshot))
            continue;
        if (isPending(snapshot))
            continue;
        enqueuePendingCandidate(snapshot, CandidateOrigin::runtimeDownload, ExistingFileOrganizationScope::topLevel,
                                hasEvidence ? std::optional(*evidence) : std::nullopt);
    }
}

// The browser renames the finished download over its placeholder; until then the placeholder
// waits, however long it has been quiet.
bool CandidatePipeline::isBrowserPlaceholder(const TopLevelFileSnapshot& file, const Scan& scan) const
{
    // A known size above zero rules a placeholder out, and so does an unknown size, since an empty
    // optional does not equal 0.
    if (file.size != 0u)
        return false;
    const BrowserPlaceholderRule rule(m_context.scanner.policy());
    const QString folder = PosixPath::standardized(QFileInfo(file.url).path());
    if (folder == scan.root)
        return rule.isPlaceholder(file, scan.listing);
    // The rule compares a file with its neighbours, so a file in a subfolder needs the listing of
    // that subfolder. If it cannot be read, the file is not taken for a placeholder.
    const auto items = m_context.scanner.snapshotsDirectlyInside(folder);
    return items && rule.isPlaceholder(file, *items);
}

// Tells whether automatic filing was paused, or its generation moved on, since `generation` was
// read. It matters for runtime items only; manual ones go on regardless.
bool CandidatePipeline::runtimeWorldChanged(qint64 generation) const
{
    return m_context.state.isPaused() || m_context.automaticOrganizationGeneration != generation;
}

// Takes one candidate through a row of checks. It ends up still pending with a waiting reason,
// removed, or appended to scan.ready. The function does not suspend, so nothing else changes
// m_pending between its checks.
CandidatePipeline::Continuation CandidatePipeline::examineCandidate(const QString& identity, Scan& scan)
{
    using enum Continuation;
    // Tested for each candidate, because the failure can have happened in a batch filed earlier in
    // the same scan.
    if (m_hooks.blockingFailureRequiresRestart && m_hooks.blockingFailureRequiresRestart())
        return stopProcessing;
    if (m_processingIdentities.contains(identity) || !scan.table.contains(identity) || !m_pending.contains(identity))
        return nextCandidate;
    const TopLevelFileSnapshot fresh = scan.table.value(identity);
    // A reference into m_pending. It dies when the candidate is removed, so the branches below
    // that remove the candidate do not read it afterwards.
    PendingCandidate& stored = m_pending[identity];
    const bool isRuntime = stored.origin == CandidateOrigin::runtimeDownload;

    // Kind.
    if (!stored.isFolder()) {
        if (!m_context.scanner.policy().isFileCandidate(fresh)) {
            stored.waitingReason = Reason::notAFile();
            return nextCandidate;
        }
    } else {
        const auto evidence = scan.recognition.evidenceByFolderIdentity.constFind(identity);
        if (evidence == scan.recognition.evidenceByFolderIdentity.constEnd()) {
            // The folder is no longer recognised as extracted, so there is no ground left to move
            // it.
            removePendingCandidate(identity);
            return nextCandidate;
        }
        // The evidence is renewed in each scan; observe() compares the new tree below, and the
        // move uses this evidence later.
        stored.extractedFolder = *evidence;
    }

    const ArchiveCalendar& calendar = scan.calendar;
    const AutomaticOrganizationPolicy policy(m_context.state.delayedOrganizationEnabled(), calendar);
    // A manual run was asked for explicitly, so pause, onboarding and the due date do not hold its
    // items back.
    if (isRuntime) {
        if (m_context.state.isPaused()) {
            stored.waitingReason = Reason::paused();
            return nextCandidate;
        }
        if (!m_context.preferences.onboardingCompleted()) {
            stored.waitingReason = Reason::notOnboarded();
            return nextCandidate;
        }
        // Passed as not in the baseline, since discover() settled that question. An item can stop
        // being due while it waits, for instance one of today after delayed organisation was
        // switched on.
        if (!policy.sourceDay(fresh, false, m_context.clock())) {
            removePendingCandidate(identity);
            return nextCandidate;
        }
    }

    // Observation and finality.
    const std::optional<FileTimestamp> previousChange = std::exchange(stored.snapshot, fresh).statusChangeTimestamp;
    const Uptime observedAt = m_context.uptime();
    bool quiet = false;
    if (!stored.isFolder()) {
        // A change that kept the size and the date (attributes, a rename) still restarts the wait.
        if (fresh.statusChangeTimestamp != previousChange)
            stored.finalization.lastActivityUptime = std::max(stored.finalization.lastActivityUptime, observedAt);
        // Without a size there is nothing to compare from one examination to the next, so the file
        // cannot be called finished.
        if (!fresh.size) {
            stored.waitingReason = Reason::stillChanging();
            return nextCandidate;
        }
        if (isBrowserPlaceholder(fresh, scan)) {
            stored.waitingReason = Reason::awaitingBrowserDownload();
            return nextCandidate;
        }
        quiet = stored.finalization.observe(fresh.size, fresh.modificationTimestamp, observedAt) ==
                FileFinalizationObservation::quiet;
        const auto& monitor = stored.finalizationMonitor;
        // Two witnesses have to agree: the values compared between examinations and the events
        // seen by the monitor. Either can miss a change that the other notices.
        const bool final = quiet && monitor && monitor->hasBeenQuiet(fileQuietInterval, observedAt);
        if (!final) {
            Uptime lastActivity = stored.finalization.lastActivityUptime;
            // The later of both times counts, so the reason does not claim a longer quiet time
            // than the monitor saw.
            if (monitor && monitor->lastActivityUptime())
                lastActivity = std::max(lastActivity, *monitor->lastActivityUptime());
            stored.waitingReason = Reason::quietFor(observedAt - lastActivity, fileQuietInterval);
            return nextCandidate;
        }
    } else {
        if (stored.folderFinalization)
            quiet = stored.folderFinalization->observe(stored.extractedFolder->tree, observedAt);
        // `quiet` stays false without folderFinalization, and the && then keeps it from being
        // dereferenced.
        const bool final = quiet && observedAt - stored.folderFinalization->lastActivityUptime() >= folderQuietInterval;
        if (!final) {
            stored.waitingReason = stored.folderFinalization
                                       ? Reason::quietFor(observedAt - stored.folderFinalization->lastActivityUptime(),
                                                          folderQuietInterval)
                                       : Reason::stillChanging();
            return nextCandidate;
        }
    }

    // Back-off.
    const QDateTime now = m_context.clock();
    // An invalid time means that no move of this candidate has failed so far.
    if (stored.nextMoveAttempt.isValid() && now < stored.nextMoveAttempt) {
        stored.waitingReason = Reason::backingOffUntil(stored.nextMoveAttempt);
        return nextCandidate;
    }

    // Nobody else may still have the file in hand.
    if (!stored.isFolder()) {
        // Probed only after the other waiting checks have passed, so that files which have to wait
        // anyway are left alone.
        const FileInUseProbe::Result use = FileInUseProbe::probe(fresh.url);
        // Only cleared here and not set again by a later file: one probe without this knowledge is
        // enough to remember the limit.
        if (!use.couldTellOpenDescriptors)
            m_canTellOpenFiles = false;
        switch (use.verdict) {
        case FileInUseProbe::Verdict::notInUse:
            break;
        case FileInUseProbe::Verdict::cannotOpen:
            stored.waitingReason = Reason::cannotOpen();
            return nextCandidate;
        case FileInUseProbe::Verdict::lockedElsewhere:
            stored.waitingReason = Reason::lockedElsewhere();
            return nextCandidate;
        case FileInUseProbe::Verdict::openElsewhere:
            stored.waitingReason = Reason::openElsewhere();
            return nextCandidate;
        }
    }

    // Day.
    const ArchiveDay today = ArchiveDay::fromDate(now, calendar);
    const HistoryOperationTrigger trigger = triggerOf(stored);
    std::optional<ArchiveDay> day;
    if (!isRuntime) {
        // A manual run files by the dates of the file itself, not by the day of the run.
        day = ExistingFileDateResolver(calendar).archiveDay(fresh.creationDate, fresh.modificationDate);
        if (!day) {
            // Without a date there is no day to file under, so the item leaves the queue with a
            // failed record. Source and destination are the same path because nothing was moved.
            const OperationRecord record =
                recordOf(fresh.fileName, fresh.url, fresh.url, false, ExistingFileDateResolver::missingDatesMessage(),
                         std::nullopt, trigger, m_context.clock());
            removePendingCandidate(identity);
            ++scan.failed;
            scan.unsavedRecords.append(record);
            return nextCandidate;
        }
    } else {
        // Asked again with the `now` that also produced `today`, so the two agree even if midnight
        // passed since the first question.
        day = policy.sourceDay(fresh, false, now);
        if (!day)
            return nextCandidate;
    }

    stored.waitingReason = Reason::filing();
    scan.ready.append(ReadyItem{identity, fresh, *day, today, trigger, isRuntime});
    return nextCandidate;
}

// Files one batch: prepare the day folders, settle who owns them, check the items again, note
// intents, move, save records. Each of these steps but the check can wait, and the world may
// change meanwhile. The items are marked in m_processingIdentities, so an early return has to
// release them while the pipeline still exists.
QCoro::Task<CandidatePipeline::Continuation> CandidatePipeline::fileBatch(QList<ReadyItem> items, Scan& scan)
{
    using enum Continuation;
    using Kind = ArchiveTargetOwnershipDecision::Kind;
    QPointer<CandidatePipeline> self(this);
    // Read before the first wait, so that any later difference shows a change made while the batch
    // was under way.
    const qint64 generation = m_context.automaticOrganizationGeneration;
    const QString root = scan.root;
    for (const ReadyItem& item : std::as_const(items))
        m_processingIdentities.insert(item.identity);
    // Covers what is still in `items`; dropRuntimeItems() releases the ones it takes out itself.
    const auto releaseAll = [this, &items] {
        for (const ReadyItem& item : std::as_const(items))
            m_processingIdentities.remove(item.identity);
    };
    // Used when automatic filing was paused or changed: manual items of the same batch stay and
    // are filed.
    const auto dropRuntimeItems = [this, &items] {
        items.removeIf([this](const ReadyItem& item) {
            if (item.isRuntime)
                m_processingIdentities.remove(item.identity);
            return item.isRuntime;
        });
    };

    // Preparation: once per day folder of the batch.
    QList<Target> targets;
    QHash<QString, qsizetype> targetOf; // route key → index in targets
    for (const ReadyItem& item : std::as_const(items)) {
        // Both days form the key, since preparation depends on both. Items examined before and
        // after midnight can carry different values of `today` in one batch.
        const QString key = item.day.encoded() + u'|' + item.today.encoded();
        if (!targetOf.contains(key)) {
            targetOf.insert(key, targets.size());
            targets.append(Target{item.day, item.today, {}, std::nullopt, false});
        }
    }
    const auto keyOf = [](const ReadyItem& item) { return item.day.encoded() + u'|' + item.today.encoded(); };
    {
        QList<std::pair<ArchiveDay, ArchiveDay>> routes;
        for (const Target& target : std::as_const(targets))
            routes.append({target.day, target.today});
        auto preparing = m_context.archiveEngine.write([routes, root](ArchiveEngine& engine) {
            QList<ArchiveFolderPreparationResult> prepared;
            for (const auto& [day, today] : routes)
                prepared.append(engine.prepareTargetFolder(day, today, root));
            return prepared;
        });
        const QList<ArchiveFolderPreparationResult> prepared = co_await preparing;
        if (!self)
            co_return stopProcessing;
        for (qsizetype index = 0; index < targets.size(); ++index)
            targets[index].preparation = prepared.value(index);
    }
    // Removes the new, still empty day folders that no item of the batch will use.
    const auto discardUnused = [this, &targets, &items, keyOf, root](bool everything) -> QCoro::Task<> {
        // With `everything` the set stays empty, so each folder created for the batch counts as
        // unused.
        QSet<QString> used;
        if (!everything)
            for (const ReadyItem& item : std::as_const(items))
                used.insert(keyOf(item));
        QList<ArchiveFolderPreparationResult> unused;
        for (Target& target : targets) {
            const QString key = target.day.encoded() + u'|' + target.today.encoded();
            // Folders that existed before the batch are left alone, and `discarded` keeps a folder
            // from being handed to the engine twice.
            if (target.preparation.wasCreated && !target.discarded && !used.contains(key)) {
                unused.append(target.preparation);
                target.discarded = true;
            }
        }
        if (unused.isEmpty())
            co_return;
        auto discarding = m_context.archiveEngine.write([unused, root](ArchiveEngine& engine) {
            for (const ArchiveFolderPreparationResult& preparation : unused)
                static_cast<void>(engine.discardPreparedTargetFolderIfEmpty(preparation, root));
        });
        co_await discarding;
    };
    // Runtime items leave first, so that the folders only they needed are seen as unused.
    if (runtimeWorldChanged(generation)) {
        dropRuntimeItems();
        co_await discardUnused(false);
        if (!self)
            co_return stopProcessing;
    }

    // Target decision, once per day folder.
    QList<qsizetype> deciding;
    for (qsizetype index = 0; index < targets.size(); ++index) {
        const ArchiveFolderPreparationResult& preparation = targets[index].preparation;
        // Without a directory identity the ownership cannot be decided, so the target gets an
        // error that its items report as their own failure.
        if (preparation.succeeded && preparation.directoryIdentity)
            deciding.append(index);
        else
            targets[index].error = preparation.errorMessage.value_or(tr("无法准备目标日期目录。"));
    }
    if (!deciding.isEmpty() && !items.isEmpty()) {
        QList<ManagedDayFolder> folders;
        if (m_context.metadataStore) {
            auto loading =
                m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
            folders = co_await loading;
            if (!self)
                co_return stopProcessing;
        }
        QList<std::pair<ArchiveFolderPreparationResult, std::optional<ManagedDayFolder>>> questions;
        for (const qsizetype index : std::as_const(deciding)) {
            const Target& target = targets[index];
            // A day without a stored record is still asked about, with an empty optional in place
            // of the record.
            const auto found = std::ranges::find(folders, target.day.encoded(), &ManagedDayFolder::dateIdentifier);
            questions.append({target.preparation, found != folders.end() ? std::optional(*found) : std::nullopt});
        }
        auto asking = m_context.archiveEngine.read([questions, root](ArchiveEngine& engine) {
            QList<ArchiveTargetOwnershipDecision> decisions;
            for (const auto& [preparation, record] : questions)
                decisions.append(engine.decideTargetOwnership(preparation, record, root));
            return decisions;
        });
        const QList<ArchiveTargetOwnershipDecision> decisions = co_await asking;
        if (!self)
            co_return stopProcessing;
        // The answers come in the order of the questions, so `position` leads through `deciding`
        // back to the target.
        for (qsizetype position = 0; position < deciding.size(); ++position) {
            Target& target = targets[deciding[position]];
            const ArchiveTargetOwnershipDecision decision = decisions.value(position);
            const ArchiveFolderPreparationResult& preparation = target.preparation;
            const QString dayId = target.day.encoded();
            // A registration replaces the stale record; any other use must not leave it behind.
            if (decision.dropsStaleRecord && decision.kind != Kind::registerFolder) {
                const bool forgotten = co_await forgetManagedFolder(dayId);
                if (!self)
                    co_return stopProcessing;
                // The metadata could not be brought in line with the folder, so the scan ends
                // here. No item has been moved yet; the folders made for the batch are offered for
                // removal and the items released.
                if (!forgotten) {
                    co_await discardUnused(true);
                    if (!self)
                        co_return stopProcessing;
                    releaseAll();
                    scan.managedFolderFailed = true;
                    co_return stopProcessing;
                }
            }
            switch (decision.kind) {
            case Kind::useManaged:
                target.managed = true;
                break;
            case Kind::repairMarker:
                // A marker that cannot be written fails this one target only. The other targets of
                // the batch go on, unlike after a failed store write.
                if (auto marked = QuorvelDirectoryOwnershipMarker::mark(preparation.folderPath, dayId); !marked)
                    target.error =
                        tr("无法写入日期目录所有权标记：") + PosixFileSystem::errorDescription(marked.error());
                else
                    target.managed = true;
                break;
            case Kind::registerFolder: {
                // The record is stored before any item is moved in, so the folder counts as
                // managed only once that is saved.
                const bool saved = co_await persistManagedFolder(
                    ManagedDayFolder(dayId, preparation.relativeFolderPath, preparation.directoryIdentity));
                if (!self)
                    co_return stopProcessing;
                if (!saved) {
                    co_await discardUnused(true);
                    if (!self)
                        co_return stopProcessing;
                    releaseAll();
                    scan.managedFolderFailed = true;
                    co_return stopProcessing;
                }
                target.managed = true;
                break;
            }
            // Items are filed here as well, but `managed` stays false, which later counts them for
            // the note about existing folders.
            case Kind::useUnmanaged:
                break;
            case Kind::reject:
                target.error = decision.message;
                break;
            }
        }
        // A folder this batch made for a day it may not use is taken away again.
        QList<ArchiveFolderPreparationResult> rejected;
        for (Target& target : targets) {
            if (target.error && target.preparation.wasCreated && target.preparation.succeeded && !target.discarded) {
                rejected.append(target.preparation);
                target.discarded = true;
            }
        }
        if (!rejected.isEmpty()) {
            auto discarding = m_context.archiveEngine.write([rejected, root](ArchiveEngine& engine) {
                for (const ArchiveFolderPreparationResult& preparation : rejected)
                    static_cast<void>(engine.discardPreparedTargetFolderIfEmpty(preparation, root));
            });
            co_await discarding;
            if (!self)
                co_return stopProcessing;
        }
    }
    if (runtimeWorldChanged(generation))
        dropRuntimeItems();

    // Re-validation: nothing may have changed while the folders were prepared.
    const AutomaticOrganizationPolicy policy(m_context.state.delayedOrganizationEnabled(),
                                             ControllerContext::calendar());
    QList<Filing> filings;
    for (const ReadyItem& item : std::as_const(items)) {
        const auto abandon = [this, &item] { m_processingIdentities.remove(item.identity); };
        // The candidate was dropped or the queue cleared while the folders were prepared.
        if (!m_pending.contains(item.identity)) {
            abandon();
            continue;
        }
        // A copy, because the filing needs the candidate after its entry may have left m_pending
        // during the move.
        const PendingCandidate taken = m_pending.value(item.identity);
        const Uptime recheckedAt = m_context.uptime();
        // Asks for the recorded activity only. Events that came in during the waits have moved
        // that time forward, so the item fails here and goes back to waiting.
        const bool stillFinal =
            taken.isFolder()
                ? taken.folderFinalization &&
                      recheckedAt - taken.folderFinalization->lastActivityUptime() >= folderQuietInterval
                : taken.finalizationMonitor && taken.finalizationMonitor->hasBeenQuiet(fileQuietInterval, recheckedAt);
        const auto again = m_context.scanner.snapshot(taken.snapshot.url);
        const TopLevelFileSnapshot& fresh = item.fresh;
        // The item is read from disk again and compared with the snapshot that was examined. The
        // status change time matters here, as it also reveals a write after which the modification
        // date was put back.
        const bool unchanged = again && isSameFile(item.identity, fresh.incarnation, *again) &&
                               again->size == fresh.size && again->modificationDate == fresh.modificationDate &&
                               again->modificationTimestamp == fresh.modificationTimestamp &&
                               again->statusChangeTimestamp == fresh.statusChangeTimestamp;
        // For a runtime item the day has to be the same as well. Midnight or a changed setting can
        // alter it, and the prepared folder would then be the wrong one.
        if (!stillFinal || !unchanged ||
            (item.isRuntime && policy.sourceDay(*again, false, m_context.clock()) != item.day)) {
            abandon();
            setWaitingReason(item.identity, Reason::stillChanging());
            continue;
        }
        // The id made here is shared by the intent, the record and the undo entry of this filing,
        // so that a later run can complete the record under the same id.
        filings.append(Filing{item, taken, targetOf.value(keyOf(item)), QUuid::createUuid(), {}});
    }

    // Intents first: a batch cut short between its moves and its records is settled by the next run.
    QList<FilingIntent> intents;
    for (const Filing& filing : std::as_const(filings)) {
        const Target& target = targets[filing.target];
        // Nothing will be moved to a target with an error, so there is nothing a later run would
        // have to settle.
        if (target.error)
            continue;
        intents.append(FilingIntent{filing.recordId, filing.candidate.snapshot.fileName, filing.candidate.snapshot.url,
                                    filing.item.identity, target.preparation.folderPath, categoryOf(filing),
                                    filing.item.trigger});
    }
    if (!intents.isEmpty()) {
        auto noting = m_context.historyStore->write(
            [intents](HistoryStore& store) { return store.recordFilingIntents(intents); });
        const auto noted = co_await noting;
        if (!self)
            co_return stopProcessing;
        // Without stored intents an interruption after the moves would leave no trace of them, so
        // nothing is moved. Abandoned items were released before; this frees the rest.
        if (!noted) {
            for (const Filing& filing : std::as_const(filings))
                m_processingIdentities.remove(filing.item.identity);
            blockAfterRecordFailure(noted.error().description());
            scan.recordFailed = true;
            co_return stopProcessing;
        }
    }

    // Outcome: every move of the batch in one call; each day folder is synced once, before any
    // record of the batch is written.
    struct MoveRequest
    {
        // Each request owns its data, so the closure handed to the engine refers to nothing in
        // this coroutine.
        QString source;
        QString identity;
        std::optional<ExtractedFolderEvidence> evidence;
        ArchiveDay day;
        ArchiveDay today;
        std::optional<QString> targetIdentity;
    };
    QList<MoveRequest> requests;
    // Maps a filing to its request, with -1 for one that has none. If the second of three filings
    // has a failed target, this holds 0, -1, 1 and the engine returns two results.
    QList<qsizetype> requestOf(filings.size(), -1);
    for (qsizetype index = 0; index < filings.size(); ++index) {
        Filing& filing = filings[index];
        const Target& target = targets[filing.target];
        if (target.error) {
            // The result is filled in by hand, with the place the item would have gone to, so the
            // loop over the records can treat it like a failed move.
            filing.result.sourcePath = filing.candidate.snapshot.url;
            filing.result.destinationPath =
                PosixPath::appending(target.preparation.folderPath, filing.candidate.snapshot.fileName);
            filing.result.errorMessage = target.error;
            continue;
        }
        requestOf[index] = requests.size();
        requests.append(MoveRequest{filing.candidate.snapshot.url, filing.item.identity,
                                    filing.candidate.extractedFolder, filing.item.day, filing.item.today,
                                    target.preparation.directoryIdentity});
    }
    if (!requests.isEmpty()) {
        auto moving = m_context.archiveEngine.write([requests, root](ArchiveEngine& engine) {
            const ArchiveEngineBatch batch(engine, root);
            DeferredFolderSyncs syncs;
            QList<ArchiveFileMoveResult> results;
            results.reserve(requests.size());
            for (const MoveRequest& request : requests) {
                results.append(request.evidence
                                   ? moveExtractedFolder(engine, *request.evidence, request.day, request.today, root,
                                                         request.targetIdentity, &syncs)
                                   : engine.moveFile(request.source, request.day, request.today, root, request.identity,
                                                     request.targetIdentity, &syncs));
            }
            // Runs after the last move. applyTo() then brings the outcome into each result, so the
            // records written later take the sync into account.
            syncs.sync(engine.operations());
            for (ArchiveFileMoveResult& result : results)
                syncs.applyTo(result);
            return results;
        });
        const QList<ArchiveFileMoveResult> results = co_await moving;
        if (!self)
            co_return stopProcessing;
        // Filings without a request keep the error result that was set above.
        for (qsizetype index = 0; index < filings.size(); ++index)
            if (requestOf[index] >= 0)
                filings[index].result = results.value(requestOf[index]);
    }
    // Released before the records are saved. m_scanInProgress still keeps another scan from
    // examining the items in the meantime.
    for (const Filing& filing : std::as_const(filings))
        m_processingIdentities.remove(filing.item.identity);

    // Records and bookkeeping.
    QList<QUuid> intentIds;
    // Intents of failed moves are settled too: their outcome is known and gets a record of its
    // own.
    for (const FilingIntent& intent : std::as_const(intents))
        intentIds.append(intent.id);
    for (const Filing& filing : std::as_const(filings)) {
        const QDateTime performedAt = m_context.clock();
        const ArchiveFileMoveResult& result = filing.result;
        const OperationRecord record(filing.recordId, filing.candidate.snapshot.fileName, result.sourcePath,
                                     result.destinationPath, performedAt, result.succeeded, result.errorMessage,
                                     filing.candidate.isFolder() ? std::optional(HistoryFileCategory::other)
                                                                 : std::nullopt,
                                     filing.item.trigger, HistoryOperationKind::fileMove);
        const QString& identity = filing.item.identity;
        if (result.succeeded) {
            // Only a successful filing can be taken back, so failures get a record but no undo
            // entry.
            scan.unsavedUndoEntries.append(
                FilingUndoEntry{filing.recordId, identity, scan.batchId, filing.candidate.isFolder()});
            m_lastFiledBatch = scan.batchId;
            removePendingCandidate(identity);
            // The filed item now counts as known, so immediate organisation does not take it for a
            // new download if it turns up in the folder again.
            m_baseline.insert(filing.candidate.snapshot);
            ++scan.succeeded;
            if (!targets[filing.target].managed)
                ++scan.existingFolderCount;
        } else {
            // A runtime candidate must not return to the queue after a pause or change has dropped
            // it. Otherwise the entry is updated, or restored from the copy if it has vanished.
            if (!filing.item.isRuntime || !runtimeWorldChanged(generation)) {
                PendingCandidate failed = m_pending.value(identity, filing.candidate);
                ++failed.failureCount;
                // Counted from the time of this attempt: a third failure, for example, puts the
                // next try 8 s later.
                failed.nextMoveAttempt = performedAt.addSecs(backOff(failed.failureCount).count());
                failed.waitingReason = Reason::backingOffUntil(failed.nextMoveAttempt);
                m_pending.insert(identity, std::move(failed));
            }
            ++scan.failed;
        }
        scan.unsavedRecords.append(record);
    }
    const bool saved = co_await saveRecords(scan, intentIds);
    if (!self)
        co_return stopProcessing;
    // If the records could not be saved, the scan stops, so that no further items are moved
    // without a record.
    co_return saved ? nextCandidate : stopProcessing;
}

HistoryFileCategory CandidatePipeline::categoryOf(const Filing& filing)
{
    // The name of a folder may look like a file with an extension, so folders skip the classifier.
    if (filing.candidate.isFolder())
        return HistoryFileCategory::other;
    return FileTypeClassifier::category(filing.candidate.snapshot.fileName);
}

// Saves what the scan has gathered and refreshes the recent list when that is due. False means
// that a write or the reading back failed; fileBatch() then ends the scan. `lastOfScan` lifts the
// time limit on the refresh.
QCoro::Task<bool> CandidatePipeline::saveRecords(Scan& scan, QList<QUuid> intentIds, bool lastOfScan)
{
    QPointer<CandidatePipeline> self(this);
    // Both lists are emptied before the wait, so records added afterwards belong to the next call.
    const QList<OperationRecord> records = std::exchange(scan.unsavedRecords, {});
    const QList<FilingUndoEntry> undoEntries = std::exchange(scan.unsavedUndoEntries, {});
    // Intents are settled even when no record comes with them, so either list is reason enough for
    // a write.
    if (!records.isEmpty() || !intentIds.isEmpty()) {
        const bool saved = co_await persistOperations(records, intentIds, undoEntries, /*refreshRecent=*/false);
        scan.recordFailed = scan.recordFailed || !saved;
        if (!self || !saved)
            co_return false;
        scan.recentStale = scan.recentStale || !records.isEmpty();
    }
    // A long scan reads the recent list back a few times a second, not after every batch, and always
    // before it reports: every record is committed before that, whenever the list shows it.
    const Uptime now = m_context.uptime();
    if (!scan.recentStale || (!lastOfScan && now - scan.lastRecentRefresh < progressInterval))
        co_return true;
    // Cleared before the wait, so the refresh is not repeated at the end of the scan unless more
    // records were saved.
    scan.recentStale = false;
    scan.lastRecentRefresh = now;
    const bool refreshed = co_await refreshRecentRecords();
    scan.recordFailed = scan.recordFailed || !refreshed;
    co_return refreshed;
}

QCoro::Task<> CandidatePipeline::reportBatch(const Scan& scan)
{
    // A scan that attempted nothing leaves the status line alone; otherwise each retry tick would
    // overwrite it.
    if (scan.succeeded == 0 && scan.failed == 0)
        co_return;
    if (!scan.managedFolderFailed && !scan.recordFailed) {
        QString message = batchStatus(scan.succeeded, scan.failed);
        if (scan.existingFolderCount > 0)
            message += existingFolderNote(scan.existingFolderCount);
        m_context.state.setStatusMessage(message);
    }
    // The list of the scan's end: a refresh asked for during the scan is served by this one.
    m_refreshTodayAfterScan = false;
    if (m_hooks.refreshTodayFilesNow)
        m_hooks.refreshTodayFilesNow();
    // A notification needs at least one filed item. A scan with failures alone is reported in the
    // status line only.
    if (scan.managedFolderFailed || scan.recordFailed || !m_context.state.notificationsEnabled() ||
        scan.succeeded == 0 || !m_hooks.sendBatchNotification)
        co_return;
    try {
        co_await m_hooks.sendBatchNotification(scan.succeeded, scan.failed);
    } catch (...) {
        // A notification that cannot be sent changes nothing.
    }
}

// --- Persistence -----------------------------------------------------------------------------

QCoro::Task<bool> CandidatePipeline::persistOperation(OperationRecord record)
{
    QList<OperationRecord> records;
    records.append(std::move(record));
    auto persisting = persistOperations(std::move(records), QList<QUuid>());
    co_return co_await persisting;
}

// Hands records, settled intents and undo entries to the store in a single call. `refreshRecent`
// is false for scans, which limit the rate of refreshes in saveRecords().
QCoro::Task<bool> CandidatePipeline::persistOperations(QList<OperationRecord> records, QList<QUuid> intentIds,
                                                       QList<FilingUndoEntry> undoEntries, bool refreshRecent)
{
    if (!m_context.historyStore)
        co_return false;
    QPointer<CandidatePipeline> self(this);
    auto inserting = m_context.historyStore->write([records, intentIds, undoEntries](HistoryStore& store) {
        return store.settleFilingIntents(records, intentIds, undoEntries);
    });
    const auto inserted = co_await inserting;
    if (!self)
        co_return false;
    if (!inserted) {
        blockAfterRecordFailure(inserted.error().description());
        co_return false;
    }
    // With no records written the recent list cannot have changed, for example when only intents
    // were settled.
    if (!refreshRecent || records.isEmpty())
        co_return true;
    co_return co_await refreshRecentRecords();
}

QCoro::Task<bool> CandidatePipeline::refreshRecentRecords()
{
    // The refresh is optional: without a hook there is nothing to fail, so this counts as success.
    if (!m_hooks.refreshRecentOperations)
        co_return true;
    QPointer<CandidatePipeline> self(this);
    auto refreshing = m_hooks.refreshRecentOperations();
    const std::optional<QString> failure = co_await refreshing;
    if (!self)
        co_return false;
    // A record that cannot be read back is as lost to the user as one never written.
    if (failure) {
        blockAfterRecordFailure(*failure);
        co_return false;
    }
    co_return true;
}

// Moves of an earlier run that ended between a batch's moves and its records: an item found by its
// identity in the folder it was headed for gets its record now; one still at its source was not
// moved and is left to be filed again.
QCoro::Task<bool> CandidatePipeline::settleEarlierIntents(QString root)
{
    if (!m_context.historyStore)
        co_return true;
    QPointer<CandidatePipeline> self(this);
    auto reading = m_context.historyStore->read([](HistoryStore& store) { return store.filingIntents(); });
    const auto intents = co_await reading;
    if (!self)
        co_return false;
    // Intents that cannot be read may stand for moves without a record, so filing is paused and
    // the scan does not go on.
    if (!intents) {
        blockAfterRecordFailure(intents.error().description());
        co_return false;
    }
    if (intents->isEmpty())
        co_return true;
    QList<OperationRecord> records;
    QList<QUuid> ids;
    QList<FilingUndoEntry> undoEntries;
    // An intent carries no batch id, so all filings recovered here share a new one.
    const QUuid batchId = QUuid::createUuid();
    QHash<QString, QHash<QString, QString>> folders; // folder → identity → path
    for (const FilingIntent& intent : *intents) {
        // Each intent read is settled by this pass, whether or not it leads to a record, so it is
        // not looked at again in the next run.
        ids.append(intent.id);
        // The same item is still at its source, so it was not moved and needs no record.
        if (FileSystemIdentity::identifier(intent.sourcePath, false, false) == intent.sourceIdentity)
            continue;
        // Several intents often share a day folder; keeping its entries means that it is listed
        // once.
        if (!folders.contains(intent.targetFolderPath)) {
            QHash<QString, QString> entries;
            if (const auto listing = m_context.scanner.snapshotsDirectlyInside(intent.targetFolderPath))
                for (const TopLevelFileSnapshot& entry : *listing)
                    entries.insert(entry.identity, entry.url);
            folders.insert(intent.targetFolderPath, entries);
        }
        const QString found = folders.value(intent.targetFolderPath).value(intent.sourceIdentity);
        // The search goes by identity, so the item is found even under another name. A place
        // outside the Downloads folder, or the folder itself, is not accepted.
        if (found.isEmpty() || !ArchiveEngine::isStrictDescendant(found, root))
            continue;
        // Uses the id noted before the move and the path where the item was found, which may
        // differ from its original name.
        records.append(OperationRecord(intent.id, intent.fileName, intent.sourcePath, found, m_context.clock(), true,
                                       std::nullopt, intent.fileCategory, intent.trigger,
                                       HistoryOperationKind::fileMove));
        undoEntries.append(FilingUndoEntry{intent.id, intent.sourceIdentity, batchId, QFileInfo(found).isDir()});
    }
    co_return co_await persistOperations(records, ids, undoEntries);
}

// Gives the reason to the pause hook. Filing must not go on while moves cannot be recorded,
// because they would be missing from the history.
void CandidatePipeline::blockAfterRecordFailure(const QString& description)
{
    if (m_hooks.pauseAfterBlockingFailure)
        m_hooks.pauseAfterBlockingFailure(tr("无法保存整理记录，自动整理已暂停：") + description);
}

QCoro::Task<bool> CandidatePipeline::persistManagedFolder(ManagedDayFolder folder)
{
    // Without a store this counts as a failure, so the caller ends the batch and does not file
    // into a folder it could not register.
    if (!m_context.metadataStore)
        co_return false;
    QPointer<CandidatePipeline> self(this);
    auto saving = m_context.metadataStore->write(
        [folder](LocalMetadataStore& store) { return store.upsertManagedFolder(folder); });
    const auto saved = co_await saving;
    if (!self)
        co_return false;
    if (!saved) {
        if (m_hooks.pauseAfterBlockingFailure)
            m_hooks.pauseAfterBlockingFailure(tr("无法保存受管理目录信息，自动整理已暂停：") +
                                              saved.error().description());
        co_return false;
    }
    co_return true;
}

// Removes the record of a day folder that is no longer valid. The id is taken by value, as the
// coroutine needs it beyond the caller's expression.
QCoro::Task<bool> CandidatePipeline::forgetManagedFolder(QString id)
{
    if (!m_context.metadataStore)
        co_return false;
    QPointer<CandidatePipeline> self(this);
    auto removing =
        m_context.metadataStore->write([id](LocalMetadataStore& store) { return store.removeManagedFolder(id); });
    const auto removed = co_await removing;
    if (!self)
        co_return false;
    if (!removed) {
        if (m_hooks.pauseAfterBlockingFailure)
            m_hooks.pauseAfterBlockingFailure(tr("无法更新受管理目录记录；自动整理已暂停：") +
                                              removed.error().description());
        co_return false;
    }
    co_return true;
}

// --- Items taken back --------------------------------------------------------------------------

TakenBackItem CandidatePipeline::takenBackItem(const TopLevelFileSnapshot& item)
{
    // A missing size or time becomes zero both when an item is remembered and when it is compared,
    // so an item without them still matches itself.
    const FileTimestamp modified = item.modificationTimestamp.value_or(FileTimestamp{});
    // Seconds and nanoseconds are joined into one number: 5 s and 7 ns become 5000000007.
    return TakenBackItem{item.identity, static_cast<std::int64_t>(item.size.value_or(0)),
                         modified.seconds * 1'000'000'000 + modified.nanoseconds};
}

// The whole entry is compared and not just the identity, so an item that was edited after it was
// taken back can be filed again.
bool CandidatePipeline::isTakenBack(const TopLevelFileSnapshot& item) const
{
    const auto found = m_takenBack.constFind(item.identity);
    return found != m_takenBack.constEnd() && *found == takenBackItem(item);
}

QCoro::Task<bool> CandidatePipeline::loadTakenBackItems()
{
    if (!m_context.historyStore)
        co_return false;
    QPointer<CandidatePipeline> self(this);
    auto reading = m_context.historyStore->read([](HistoryStore& store) { return store.takenBackItems(); });
    const auto items = co_await reading;
    if (!self)
        co_return false;
    if (!items) {
        blockAfterRecordFailure(items.error().description());
        co_return false;
    }
    // Entries remembered while the list was being read are the newer ones.
    for (const TakenBackItem& item : *items)
        if (!m_takenBack.contains(item.identity))
            m_takenBack.insert(item.identity, item);
    // Set only after a successful read, so a failure makes the next scan read the list again.
    m_takenBackLoaded = true;
    co_return true;
}

// The store is written first and the memory follows only on success, so a failed write leaves both
// without the entry. The item also joins the baseline, which keeps immediate organisation from
// treating it as new.
QCoro::Task<bool> CandidatePipeline::rememberTakenBack(TopLevelFileSnapshot item)
{
    if (!m_context.historyStore)
        co_return false;
    QPointer<CandidatePipeline> self(this);
    const TakenBackItem entry = takenBackItem(item);
    auto saving =
        m_context.historyStore->write([entry](HistoryStore& store) { return store.rememberTakenBackItem(entry); });
    const auto saved = co_await saving;
    if (!self)
        co_return false;
    if (!saved) {
        blockAfterRecordFailure(saved.error().description());
        co_return false;
    }
    m_takenBack.insert(entry.identity, entry);
    m_baseline.insert(item);
    co_return true;
}

QCoro::Task<> CandidatePipeline::forgetTakenBackItems()
{
    // Cleared before the write, so automatic filing can take the items up again at once.
    m_takenBack.clear();
    if (!m_context.historyStore)
        co_return;
    auto forgetting = m_context.historyStore->write([](HistoryStore& store) { return store.forgetTakenBackItems({}); });
    // A list that could not be emptied only keeps items out of automatic filing a while longer.
    if (const auto forgotten = co_await forgetting; !forgotten)
        qWarning("Could not forget the items taken back: %s", qUtf8Printable(forgotten.error().description()));
}

QCoro::Task<> CandidatePipeline::forgetChangedTakenBackItems(QList<TopLevelFileSnapshot> listing)
{
    QStringList changed;
    for (const TopLevelFileSnapshot& item : std::as_const(listing)) {
        // An item that is not in the listing keeps its entry; only one that is present with other
        // values is forgotten.
        const auto found = m_takenBack.constFind(item.identity);
        if (found != m_takenBack.constEnd() && *found != takenBackItem(item))
            changed.append(item.identity);
    }
    // The early return matters: forgetTakenBackItems() passes the store an empty list to forget
    // all entries, so an empty list must not be sent from here.
    if (changed.isEmpty() || !m_context.historyStore)
        co_return;
    // Removed from memory before the wait, so the discovery that follows in the same scan no
    // longer skips these items.
    for (const QString& identity : std::as_const(changed))
        m_takenBack.remove(identity);
    auto forgetting =
        m_context.historyStore->write([changed](HistoryStore& store) { return store.forgetTakenBackItems(changed); });
    if (const auto forgotten = co_await forgetting; !forgotten)
        qWarning("Could not forget changed items taken back: %s", qUtf8Printable(forgotten.error().description()));
}

} // namespace quorvel
