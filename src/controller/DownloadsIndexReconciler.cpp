#include "controller/DownloadsIndexReconciler.h"

#include "controller/ControllerContext.h"
#include "core/ActorCallCancelled.h"
#include "monitoring/DownloadsTreeEventFlag.h"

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
}

void DownloadsIndexReconciler::stopDownloadsTreeMonitor()
{
    if (m_treeMonitor)
        m_treeMonitor->stop();
    m_treeMonitor.reset();
    m_restartTreeMonitor = false;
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
    Q_EMIT downloadsTreeChanged(event);
    // A monitor whose root went away or was unmounted watches nothing any more: it is started
    // anew (on whatever is at the path then) when the debounce fires.
    if (std::any_of(event.flags.cbegin(), event.flags.cend(), [](quint32 flags) {
            return (flags & (DownloadsTreeEventFlag::rootChanged | DownloadsTreeEventFlag::unmount)) != 0;
        }))
        m_restartTreeMonitor = true;
    // Every event replaces the pending wait, so a burst yields one reconciliation after its last event.
    m_debounce.start(asksForRescan(event) ? rescanDelayMilliseconds : settleDelayMilliseconds);
}

QCoro::Task<> DownloadsIndexReconciler::reconcileAfterTreeEvents()
{
    QPointer<DownloadsIndexReconciler> self(this);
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
    const QString root = *m_context.downloadsPath;
    QPointer<DownloadsIndexReconciler> self(this);

    auto scanning = m_scanner.read([root](DownloadsFileScanner& scanner) { return scanner.snapshots(root); });
    auto scanned = co_await scanning;
    if (!self)
        co_return;
    if (!scanned) {
        m_context.state.setDownloadsIndexErrorMessage(scanned.error().description());
        co_await showStoredFileCount();
        if (!self)
            co_return;
    } else if (m_context.downloadsPath == root && m_context.downloadsIndexStore) {
        // A scan of a folder that is no longer the authorised one is dropped without a word.
        const QDateTime observedAt = m_context.clock();
        auto reconciling = m_context.downloadsIndexStore->write(
            [snapshots = std::move(*scanned), observedAt](DownloadsIndexStore& store) {
                return store.reconcile(snapshots, observedAt);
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
            setIndexedFileCount(summary->currentFileCount);
            m_context.state.setDownloadsIndexErrorMessage(QString());
            Q_EMIT downloadsIndexReconciled();
        }
    }

    m_context.state.setReconcilingDownloadsIndex(false);
    ++m_completedReconciliationCount;
    if (m_scanRequested) {
        m_scanRequested = false;
        QTimer::singleShot(0, this, [this] { static_cast<void>(reconcileDownloadsIndex()); });
    }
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
