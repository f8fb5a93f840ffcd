#include "controller/DownloadsIndexReconciler.h"

#include "controller/ControllerContext.h"
#include "core/ActorCallCancelled.h"
#include "monitoring/DownloadsTreeEventFlag.h"
#include "records/DownloadsFolderScanner.h"

#include <QCoroFuture>
#include <QPointer>

namespace quorvel {

DownloadsIndexReconciler::DownloadsIndexReconciler(ControllerContext& context, QObject* parent)
    : QObject(parent), m_context(context),
      m_scanner(std::make_unique<DownloadsFileScanner>(), QStringLiteral("downloads-index-scan"))
{
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] { static_cast<void>(reconcileAfterTreeEvents()); });
}

DownloadsIndexReconciler::~DownloadsIndexReconciler() = default;

void DownloadsIndexReconciler::startDownloadsTreeMonitor()
{
    if (!m_context.downloadsPath)
        return;
    if (hasRunningTreeMonitor() && m_treeMonitor->rootURL() == *m_context.downloadsPath)
        return;
    stopDownloadsTreeMonitor();
    auto monitor = std::make_unique<DownloadsTreeEventMonitor>(m_context.inotifyHub, *m_context.downloadsPath,
                                                               treeMonitorLatencySeconds);
    QPointer<DownloadsIndexReconciler> self(this);
    auto started = monitor->start([self](const DownloadsTreeChangeEvent& event) {
        if (self)
            self->handleDownloadsTreeEvent(event);
    });
    if (!started) {
        m_context.state.setDownloadsIndexErrorMessage(started.error().description());
        return;
    }
    m_treeMonitor = std::move(monitor);
    // Changes made before the watches were in place were never reported.
    m_wholeTreeNeeded = true;
}

void DownloadsIndexReconciler::stopDownloadsTreeMonitor()
{
    if (m_treeMonitor)
        m_treeMonitor->stop();
    m_treeMonitor.reset();
    m_restartTreeMonitor = false;
    m_changes.clear();
    m_wholeTreeNeeded = true;
}

void DownloadsIndexReconciler::cancelIndexDebounce()
{
    m_debounce.stop();
}

bool DownloadsIndexReconciler::asksForRescan(const DownloadsTreeChangeEvent& event)
{
    return std::any_of(event.flags.cbegin(), event.flags.cend(),
                       [](quint32 flags) { return (flags & rescanFlags) != 0; });
}

void DownloadsIndexReconciler::handleDownloadsTreeEvent(const DownloadsTreeChangeEvent& event)
{
    if (!m_context.downloadsPath)
        return;
    m_changes.add(event, *m_context.downloadsPath);
    Q_EMIT downloadsTreeChanged(event);
    // A monitor whose root went away or was unmounted watches nothing any more: it is started
    // anew (on whatever is at the path then) when the debounce fires.
    if (std::any_of(event.flags.cbegin(), event.flags.cend(), [](quint32 flags) {
            return (flags & (DownloadsTreeEventFlag::rootChanged | DownloadsTreeEventFlag::unmount)) != 0;
        }))
        m_restartTreeMonitor = true;
    // Events taken in by a starting pass are part of that pass: they ask for no other, unless the
    // monitor itself has to start anew.
    if (m_takingPendingEvents && !m_restartTreeMonitor)
        return;
    // Every event replaces the pending wait, so a burst yields one reconciliation after its last event.
    m_debounce.start(asksForRescan(event) ? rescanDelayMilliseconds : settleDelayMilliseconds);
}

void DownloadsIndexReconciler::resumeDeferredPass()
{
    if (!std::exchange(m_passDeferred, false) || m_debounce.isActive())
        return;
    m_debounce.start(settleDelayMilliseconds);
}

QCoro::Task<> DownloadsIndexReconciler::reconcileAfterTreeEvents()
{
    QPointer<DownloadsIndexReconciler> self(this);
    // A filing run's own moves would otherwise bring a pass over the folders it empties and fills every
    // time its events pause; the index may lag behind a run for a few seconds, never after it.
    const bool lagAllowed = !m_sinceLastPass.isValid() || m_sinceLastPass.elapsed() < m_maximumLag.count();
    if (!m_restartTreeMonitor && m_deferWhile && m_deferWhile() && lagAllowed) {
        m_passDeferred = true;
        co_return;
    }
    m_passDeferred = false;
    if (m_restartTreeMonitor) {
        stopDownloadsTreeMonitor();
        startDownloadsTreeMonitor();
    }
    co_await reconcileDownloadsIndex();
    if (self)
        Q_EMIT treeChangesReconciled();
}

QCoro::Task<> DownloadsIndexReconciler::reconcileDownloadsIndex()
{
    if (!m_context.downloadsIndexStore || !m_context.downloadsPath)
        co_return;
    if (isReconciling()) {
        m_scanRequested = true;
        co_return;
    }
    m_context.state.setReconcilingDownloadsIndex(true);
    m_sinceLastPass.start();
    const QString root = *m_context.downloadsPath;
    QPointer<DownloadsIndexReconciler> self(this);

    const std::optional<DownloadsIndexScope> scope = takeScope(root);
    auto scanning = m_scanner.read(
        [root, scope](DownloadsFileScanner& scanner) { return DownloadsIndexReconciler::scan(scanner, root, scope); });
    Scan scanned = co_await scanning;
    if (!self)
        co_return;
    // Until a pass commits, the events taken for this one are the only record of what changed.
    bool committed = false;
    if (!scanned.snapshots) {
        m_context.state.setDownloadsIndexErrorMessage(scanned.snapshots.error().description());
        co_await showStoredFileCount();
        if (!self)
            co_return;
    } else if (m_context.downloadsPath == root && m_context.downloadsIndexStore) {
        // A scan of a folder that is no longer the authorised one is dropped without a word.
        const QDateTime observedAt = m_context.clock();
        auto reconciling = m_context.downloadsIndexStore->write(
            [snapshots = std::move(*scanned.snapshots), observedAt, scope = scanned.scope](DownloadsIndexStore& store) {
                return scope ? store.reconcile(snapshots, observedAt, *scope) : store.reconcile(snapshots, observedAt);
            });
        auto summary = co_await reconciling;
        if (!self)
            co_return;
        if (!summary) {
            m_context.state.setDownloadsIndexErrorMessage(summary.error().description());
            co_await showStoredFileCount();
            if (!self)
                co_return;
        } else {
            committed = true;
            m_lastPassRoot = root;
            if (scanned.scope)
                ++m_partialReconciliationCount;
            setIndexedFileCount(summary->currentFileCount);
            m_context.state.setDownloadsIndexErrorMessage(QString());
            Q_EMIT downloadsIndexReconciled();
        }
    }
    if (!committed)
        m_wholeTreeNeeded = true;

    m_context.state.setReconcilingDownloadsIndex(false);
    ++m_completedReconciliationCount;
    if (m_scanRequested) {
        m_scanRequested = false;
        QTimer::singleShot(0, this, [this] { static_cast<void>(reconcileDownloadsIndex()); });
    }
}

std::optional<DownloadsIndexScope> DownloadsIndexReconciler::takeScope(const QString& root)
{
    // Every change made so far is taken in now, before the scan can show any of it: a change the
    // scan shows but the scope leaves out would be read as a file appearing from nowhere.
    if (hasRunningTreeMonitor()) {
        m_takingPendingEvents = true;
        m_treeMonitor->deliverPendingNow();
        m_takingPendingEvents = false;
    }
    const bool wholeTree = m_wholeTreeNeeded || root != m_lastPassRoot || !hasRunningTreeMonitor() ||
                           m_treeMonitor->rootURL() != root || m_treeMonitor->hasUnwatchedFolders() ||
                           m_changes.requiresWholeTree();
    std::optional<DownloadsIndexScope> scope;
    if (!wholeTree)
        scope = m_changes.scope();
    m_changes.clear();
    m_wholeTreeNeeded = false;
    return scope;
}

DownloadsIndexReconciler::Scan DownloadsIndexReconciler::scan(DownloadsFileScanner& scanner, const QString& root,
                                                              const std::optional<DownloadsIndexScope>& scope)
{
    if (scope) {
        // A part that cannot be read, or holds a file with other names elsewhere, is left to the
        // whole-tree scan, which then says what is wrong or sees every name.
        auto partial = DownloadsFolderScanner().snapshots(root, *scope);
        if (partial && !partial->metLinkedFiles)
            return Scan{std::move(partial->snapshots), scope};
    }
    return Scan{scanner.snapshots(root), std::nullopt};
}

void DownloadsIndexReconciler::setIndexedFileCount(qint64 count)
{
    m_indexedFileCount = count;
    Q_EMIT indexedFileCountChanged(m_indexedFileCount);
}

QCoro::Task<> DownloadsIndexReconciler::showStoredFileCount()
{
    if (!m_context.downloadsIndexStore)
        co_return;
    QPointer<DownloadsIndexReconciler> self(this);
    auto counting = m_context.downloadsIndexStore->read(
        [](DownloadsIndexStore& store) { return store.count(DownloadFileFilter()); });
    try {
        const auto counted = co_await counting;
        if (self && counted)
            setIndexedFileCount(*counted);
    } catch (const ActorCallCancelled&) {
        // The store closed meanwhile: there is no count left to show.
    }
}

bool DownloadsIndexReconciler::isReconciling() const
{
    return m_context.state.isReconcilingDownloadsIndex();
}

} // namespace quorvel
