/*
 * Lists what lies directly in today's archive folder, keeps that list current through a directory
 * monitor, and opens the folder, reveals its entries or hands them to the companion app. A refresh
 * derives today's path, publishes the entries and arms the monitor, whose events lead back to a
 * refresh, at once or through a timer. Opening runs as a coroutine: the archive engine prepares
 * the folder, the metadata store is brought in line with it, and only then is it shown. The list,
 * the companion's availability and the status line live in the shared context state, not here.
 */
#include "controller/TodayDownloads.h"

#include "controller/ControllerContext.h"
#include "controller/TodayFileLocationResolver.h"
#include "core/FileCandidateScanner.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "monitoring/DirectoryEventMonitor.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "services/StowlyIntegrationContract.h"

#include <QCollator>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace quorvel {
namespace {

const QString stowly = QStringLiteral("Stowly");

// Finder's name order: numbers by value, case ignored; the C locale has no numeric rules.
QCollator nameCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QDateTime distantPast()
{
    // A valid date that sorts before real file dates, so entries without a usable time end up last
    // in the newest-first list.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace

// A null `presenter` is replaced by a default one, so `folderPresenter()` can dereference it
// unchecked. The failure handler is called without a check and must therefore hold a function.
TodayDownloads::TodayDownloads(ControllerContext& context, std::shared_ptr<FinderFolderPresenter> presenter,
                               BlockingFailureHandler pauseAfterBlockingFailure, QObject* parent)
    : QObject(parent), m_context(context),
      m_presenter(presenter ? std::move(presenter) : std::make_shared<FinderFolderPresenter>()),
      m_pauseAfterBlockingFailure(std::move(pauseAfterBlockingFailure))
{
    m_monitorRefresh.setSingleShot(true);
    connect(&m_monitorRefresh, &QTimer::timeout, this, &TodayDownloads::refreshTodayFilesNow);
}

// Defined here because the header only forward-declares DirectoryEventMonitor, and destroying the
// unique_ptr needs the complete type.
TodayDownloads::~TodayDownloads() = default;

bool TodayDownloads::isTodayMonitorRunning() const
{
    return m_todayMonitor && m_todayMonitor->isRunning();
}

void TodayDownloads::setStatusMessage(const QString& message)
{
    m_context.state.setStatusMessage(message);
}

const QList<TodayFileItem>& TodayDownloads::todayFiles() const
{
    return m_context.state.todayFiles();
}

const StowlyIntegrationAvailability& TodayDownloads::stowlyIntegrationAvailability() const
{
    return m_context.state.stowlyIntegrationAvailability();
}

void TodayDownloads::setTodayFiles(const QList<TodayFileItem>& files)
{
    m_context.state.setTodayFiles(files);
}

std::optional<QString> TodayDownloads::managedFolderURL(const QString& relativePath, const QString& root)
{
    // The path is checked before it is joined to the root. For example, a valid "a/b" under "/x"
    // gives "/x/a/b".
    if (!ManagedDayFolder::isValidRelativePath(relativePath))
        return std::nullopt;
    QString path = root;
    for (const QString& piece : relativePath.split(u'/', Qt::SkipEmptyParts))
        path = PosixPath::appending(path, piece);
    return PosixPath::standardized(path);
}

std::optional<QString> TodayDownloads::todayFolderPath() const
{
    if (!m_context.downloadsPath)
        return std::nullopt;
    const ArchiveCalendar calendar = ControllerContext::calendar();
    // The clock is read on each call, so the first refresh after the date changes resolves to the
    // new day's folder, and arming then replaces the monitor of the old one.
    const ArchiveDay today = ArchiveDay::fromDate(m_context.clock(), calendar);
    const ArchiveRoute route = ArchivePathRouter(calendar).route(today, today);
    return managedFolderURL(route.relativePath(), *m_context.downloadsPath);
}

// --- The list -------------------------------------------------------------------------------

void TodayDownloads::clearTodayFiles()
{
    // Empties only the published list. The monitor and a pending timer stay as they are, so a
    // later event can fill the list again.
    setTodayFiles({});
}

void TodayDownloads::refreshTodayFilesNow()
{
    // This refresh covers whatever the pending timer was due for, so the timer is cancelled rather
    // than left to list the folder a second time.
    m_monitorRefresh.stop();
    // Started before the early returns, so event spacing is measured from the beginning of the
    // latest refresh, whatever its outcome.
    m_sinceRefresh.start();
    if (!m_context.downloadsPath || !m_context.state.hasFolderAccess()) {
        setTodayFiles({});
        stopTodayMonitor();
        return;
    }
    const std::optional<QString> folder = todayFolderPath();
    if (!folder) {
        setTodayFiles({});
        stopTodayMonitor();
        setStatusMessage(tr("今日归档路径无效。"));
        return;
    }
    // Tested before listing, so that a link in place of the day folder is neither read nor
    // watched. A folder that is merely missing passes this test, gives an empty list and leaves no
    // monitor armed.
    if (QFileInfo(*folder).isSymLink()) {
        setTodayFiles({});
        stopTodayMonitor();
        setStatusMessage(tr("今日归档路径是符号链接，Quorvel 不会访问该路径。"));
        return;
    }
    setTodayFiles(listFolder(*folder));
    // Covers both listing and publishing the entries; the monitor handler derives its spacing from
    // this value.
    m_lastRefreshCostMs = m_sinceRefresh.elapsed();
    armTodayMonitorIfPossible(*folder);
}

QList<TodayFileItem> TodayDownloads::listFolder(const QString& folder) const
{
    // A file the system filed shows the time of its record, not its own dates.
    QHash<QString, QDateTime> completion;
    for (const OperationRecord& record : m_context.state.recentOperations()) {
        if (!record.succeeded || record.destinationPath.isEmpty())
            continue;
        // Standardised in the same way as the entry paths below, otherwise the lookup by path
        // would miss.
        const QString key = PosixPath::standardized(record.destinationPath);
        const auto known = completion.constFind(key);
        // The latest record wins whatever the order of the operations: with records at 09:00 and
        // 14:00 for one path, 14:00 is kept.
        if (known == completion.constEnd() || *known < record.performedAt)
            completion.insert(key, record.performedAt);
    }

    // One statx per entry gives kind, dates and identity together: the folder may hold thousands.
    QList<TodayFileItem> items;
    const auto listing = FileCandidateScanner().snapshotsDirectlyInside(folder);
    // A folder that cannot be listed looks the same to the caller as an empty one.
    if (!listing)
        return items;
    for (const TopLevelFileSnapshot& entry : *listing) {
        // Leaves out links, hidden names and anything that is neither a regular file nor a
        // directory, such as a socket.
        if (entry.isSymbolicLink || entry.fileName.startsWith(u'.') || !(entry.isRegularFile || entry.isDirectory))
            continue;
        // Without an identity the listing puts the path in its place; such an entry is left out.
        if (!FileSystemIdentity::components(entry.identity))
            continue;
        const QString path = PosixPath::standardized(entry.url);
        // No date added to the folder on Linux: the modification date comes next.
        QDateTime completedAt = completion.value(path);
        if (!completedAt.isValid())
            completedAt = entry.modificationDate.value_or(QDateTime());
        if (!completedAt.isValid())
            completedAt = entry.creationDate.value_or(QDateTime());
        if (!completedAt.isValid())
            completedAt = distantPast();
        // The identity is kept with the path so that a later reveal or hand-off can be checked
        // against the entry that was listed.
        items.append(TodayFileItem{path, entry.fileName, completedAt, entry.identity, entry.isDirectory});
    }

    const QCollator collator = nameCollator();
    // Entries with equal times fall back to name order, where "file 2" comes before "file 10".
    // Names the collator treats as equal, such as "A" and "a", keep their listing order.
    std::stable_sort(items.begin(), items.end(), [&](const TodayFileItem& left, const TodayFileItem& right) {
        if (left.completedAt != right.completedAt)
            return left.completedAt > right.completedAt;
        return collator.compare(left.name, right.name) < 0;
    });
    return items;
}

// --- The monitor ----------------------------------------------------------------------------

void TodayDownloads::armTodayMonitorIfPossible(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir()) {
        stopTodayMonitor();
        return;
    }
    const QString standardized = PosixPath::standardized(folder);
    // Both conditions are needed: a monitor that has stopped on the same path has to be replaced,
    // while a running one is kept so that ordinary refreshes do not rebuild it.
    if (m_todayMonitorPath == standardized && isTodayMonitorRunning())
        return;
    stopTodayMonitor();

    // Held locally until it has started. If starting fails, the members stay empty and the next
    // refresh tries again.
    auto monitor = std::make_unique<DirectoryEventMonitor>(m_context.inotifyHub, standardized);
    // The handler only schedules the work: a refresh may replace the monitor that is calling.
    const auto started = monitor->start([this](const DirectoryChangeEvent& event) {
        // Copied out now because `event` is only a reference and the queued call runs after this
        // handler has returned.
        const bool requiresRearm = event.requiresRearm();
        QMetaObject::invokeMethod(
            this,
            [this, requiresRearm] {
                if (requiresRearm && m_todayMonitor)
                    static_cast<void>(m_todayMonitor->rearm()); // a failure waits for the next refresh
                // The folder itself went or changed: no reason to wait.
                if (requiresRearm || !isTodayMonitorRunning()) {
                    // The refresh checks the path again and arms a new monitor if rearming failed,
                    // or stops watching if the folder is gone.
                    refreshTodayFilesNow();
                    return;
                }
                // A relist is already due and will pick up this change too. Restarting the timer
                // on each event would keep pushing the relist back during a steady stream.
                if (m_monitorRefresh.isActive())
                    return;
                // Spaced by at least four times what a listing costs, so a large folder filling fast
                // keeps most of the main thread for the filing itself; further while a filing runs,
                // which relists when it ends.
                const bool filing = m_filingInProgress && m_filingInProgress();
                // A refresh that took 200 ms gives a spacing of 800 ms, and one that took 10 ms
                // gives the minimum of 250 ms. During a filing the 200 ms case is raised to 5000
                // ms.
                const qint64 spacingMs = std::max<qint64>(filing ? busyRefreshSpacingMs : 250, 4 * m_lastRefreshCostMs);
                const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : spacingMs;
                // Only the rest of the spacing is waited for: with 800 ms spacing and 300 ms gone
                // since the last refresh began, the timer runs 500 ms. If the spacing has already
                // passed, it fires on the next turn of the event loop.
                m_monitorRefresh.start(int(std::max<qint64>(0, spacingMs - since)));
            },
            Qt::QueuedConnection);
    });
    if (!started) {
        setStatusMessage(tr("今日列表监听不可用：") + started.error().description());
        return;
    }
    m_todayMonitor = std::move(monitor);
    m_todayMonitorPath = standardized;
}

void TodayDownloads::stopTodayMonitor()
{
    if (m_todayMonitor)
        m_todayMonitor->stop();
    // The path is cleared together with the monitor, so `todayMonitorPath()` never names a folder
    // that is no longer watched.
    m_todayMonitor.reset();
    m_todayMonitorPath.reset();
}

// --- Opening and revealing ------------------------------------------------------------------

QCoro::Task<bool> TodayDownloads::openTodayFolder(std::optional<QString> targetDisplayID)
{
    // Access and the metadata store are checked before anything is created, because a new folder
    // that could not be recorded would be left without an owner.
    if (!m_context.downloadsPath || !m_context.state.hasFolderAccess()) {
        setStatusMessage(tr("请先授权“下载”文件夹。"));
        co_return false;
    }
    if (!m_context.metadataStore) {
        setStatusMessage(tr("本地记录存储不可用，无法安全创建今日文件夹。"));
        co_return false;
    }
    // This object may be destroyed while the coroutine is suspended. The pointer is tested after
    // each wait, before a member is used again.
    QPointer<TodayDownloads> self(this);
    const QString root = *m_context.downloadsPath;
    const ArchiveDay today = ArchiveDay::fromDate(m_context.clock(), ControllerContext::calendar());

    auto preparing = m_context.archiveEngine.write(
        [today, root](ArchiveEngine& engine) { return engine.prepareTargetFolder(today, today, root); });
    const ArchiveFolderPreparationResult preparation = co_await preparing;
    if (!self)
        co_return false;
    // A folder without an identity is refused even when preparation succeeded, since the ownership
    // record is built from that identity.
    if (!preparation.succeeded || !preparation.directoryIdentity) {
        setStatusMessage(tr("无法创建今日文件夹：") + preparation.errorMessage.value_or(tr("未知错误")));
        co_return false;
    }

    auto accepting = acceptPreparedFolder(preparation, today.encoded());
    const bool accepted = co_await accepting;
    if (!self || !accepted)
        co_return false;

    // Refreshing comes first because it may write its own status message, which would otherwise
    // replace the one about the new folder. It also arms the monitor on a folder that may not have
    // existed before.
    refreshTodayFilesNow();
    if (preparation.wasCreated)
        setStatusMessage(tr("已创建今日文件夹。"));

    auto opening = m_presenter->open(preparation.folderPath, targetDisplayID);
    const FinderFolderPresenter::Result result = co_await opening;
    if (!self)
        co_return false;
    if (result == FinderFolderPresenter::Result::failed)
        setStatusMessage(tr("无法在文件管理器中打开今日文件夹。"));
    co_return result != FinderFolderPresenter::Result::failed;
}

// Compares the prepared folder with the stored record for the same date, lets the engine decide
// who owns it, and carries out that decision. Parameters are taken by value because the coroutine
// outlives the call expression that started it.
QCoro::Task<bool> TodayDownloads::acceptPreparedFolder(ArchiveFolderPreparationResult preparation,
                                                       QString dateIdentifier)
{
    QPointer<TodayDownloads> self(this);
    const QString root = *m_context.downloadsPath;
    auto loading = m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    const QList<ManagedDayFolder> folders = co_await loading;
    if (!self)
        co_return false;
    // Stays empty when the date has no record; the engine receives that as the case of an unknown
    // folder.
    std::optional<ManagedDayFolder> existing;
    for (const ManagedDayFolder& folder : folders) {
        if (folder.dateIdentifier == dateIdentifier) {
            existing = folder;
            break;
        }
    }

    auto deciding = m_context.archiveEngine.read([preparation, existing, root](ArchiveEngine& engine) {
        return engine.decideTargetOwnership(preparation, existing, root);
    });
    const ArchiveTargetOwnershipDecision decision = co_await deciding;
    if (!self)
        co_return false;
    // A registration replaces the stale record; any other use must not leave it behind.
    if (decision.dropsStaleRecord && decision.kind != ArchiveTargetOwnershipDecision::Kind::registerFolder) {
        auto forgetting = forgetManagedFolder(dateIdentifier);
        const bool forgotten = co_await forgetting;
        if (!self)
            co_return false;
        // `forgetManagedFolder` has already reported the failure and paused filing. What remains
        // is to take back a folder created by this call.
        if (!forgotten) {
            auto discarding = discardIfCreated(preparation, root);
            co_await discarding;
            co_return false;
        }
    }
    switch (decision.kind) {
    // Neither case needs a further write: the folder is used as it stands, with or without a
    // record.
    case ArchiveTargetOwnershipDecision::Kind::useManaged:
    case ArchiveTargetOwnershipDecision::Kind::useUnmanaged:
        co_return true;
    case ArchiveTargetOwnershipDecision::Kind::repairMarker: {
        // Only the marker in the folder is rewritten; the stored record stays as it is. A failure
        // here reaches the status line but does not pause filing, unlike a failed store write.
        const auto marked = QuorvelDirectoryOwnershipMarker::mark(preparation.folderPath, dateIdentifier);
        if (!marked) {
            setStatusMessage(tr("无法修复今日文件夹标记：") + PosixFileSystem::errorDescription(marked.error()));
            co_return false;
        }
        co_return true;
    }
    case ArchiveTargetOwnershipDecision::Kind::registerFolder: {
        auto saving = persistManagedFolder(
            ManagedDayFolder(dateIdentifier, preparation.relativeFolderPath, preparation.directoryIdentity));
        const bool saved = co_await saving;
        if (!self)
            co_return false;
        // Without a saved record the new folder must not stay behind, so its creation is undone if
        // it is still empty.
        if (!saved) {
            auto discarding = discardIfCreated(preparation, root);
            co_await discarding;
            co_return false;
        }
        co_return true;
    }
    case ArchiveTargetOwnershipDecision::Kind::reject: {
        // `preparation` and `decision` belong to the coroutine, so they remain usable after the
        // wait even if this object is gone; only the status message needs `self`.
        auto discarding = discardIfCreated(preparation, root);
        co_await discarding;
        if (self)
            setStatusMessage(tr("无法打开今日文件夹：") + decision.message);
        co_return false;
    }
    }
    // Reached only if the decision holds a value outside the listed kinds; the folder is then
    // refused.
    co_return false;
}

// Inserts or replaces the folder's record. A failed write goes to the blocking failure handler
// rather than straight to the status line, so callers only need to stop.
QCoro::Task<bool> TodayDownloads::persistManagedFolder(ManagedDayFolder folder)
{
    QPointer<TodayDownloads> self(this);
    auto saving = m_context.metadataStore->write(
        [folder](LocalMetadataStore& store) { return store.upsertManagedFolder(folder); });
    const auto saved = co_await saving;
    if (!self)
        co_return false;
    if (!saved) {
        m_pauseAfterBlockingFailure(tr("无法保存受管理目录信息，自动整理已暂停：") + saved.error().description());
        co_return false;
    }
    co_return true;
}

// `id` is the date identifier under which the folder was recorded. A failed removal is reported
// and pauses filing just as a failed save does.
QCoro::Task<bool> TodayDownloads::forgetManagedFolder(QString id)
{
    QPointer<TodayDownloads> self(this);
    auto removing =
        m_context.metadataStore->write([id](LocalMetadataStore& store) { return store.removeManagedFolder(id); });
    const auto removed = co_await removing;
    if (!self)
        co_return false;
    if (!removed) {
        m_pauseAfterBlockingFailure(tr("无法更新受管理目录记录；自动整理已暂停：") + removed.error().description());
        co_return false;
    }
    co_return true;
}

QCoro::Task<> TodayDownloads::discardIfCreated(ArchiveFolderPreparationResult preparation, QString root)
{
    // Only a folder this call created may go, and only while it is still empty.
    if (!preparation.wasCreated)
        co_return;
    // The engine tests for emptiness itself, as part of its own write operation, so files that
    // arrived since the folder was created are kept.
    auto discarding = m_context.archiveEngine.write([preparation, root](ArchiveEngine& engine) {
        return engine.discardPreparedTargetFolderIfEmpty(preparation, root);
    });
    // The result is ignored because the caller is already on a failure path. No member is used
    // after the wait, so no guard pointer is needed.
    co_await discarding;
}

std::optional<QString> TodayDownloads::locate(const TodayFileItem& item) const
{
    if (!m_context.downloadsPath || !m_context.state.hasFolderAccess())
        return std::nullopt;
    // Resolves the item anew instead of trusting the listed path; callers treat an empty result as
    // moved, deleted or replaced.
    return TodayFileLocationResolver::existingItemURL(item, *m_context.downloadsPath);
}

QCoro::Task<> TodayDownloads::revealTodayFile(TodayFileItem item)
{
    const std::optional<QString> path = locate(item);
    if (!path) {
        setStatusMessage(tr("该今日下载文件已移动、删除或被替换。"));
        // Relists so that the outdated entry disappears from the list the user just acted on.
        refreshTodayFilesNow();
        co_return;
    }
    auto revealing = m_presenter->reveal(*path);
    co_await revealing;
}

// --- The companion --------------------------------------------------------------------------

void TodayDownloads::refreshStowlyIntegrationStatus()
{
    // Detection runs on each call and its result is published, so readers see the state as of the
    // last refresh.
    m_context.state.setStowlyIntegrationAvailability(StowlyIntegrationContract::availability());
}

bool TodayDownloads::canAddTodayFileToStowly(const TodayFileItem& item) const
{
    // Uses the last published availability without detecting again, but does look up the file on
    // each call.
    return stowlyIntegrationAvailability().isReady() && locate(item).has_value();
}

void TodayDownloads::addTodayFileToStowly(const TodayFileItem& item)
{
    const std::optional<QString> path = locate(item);
    if (!path) {
        setStatusMessage(tr("该今日下载文件已移动、删除或被替换，无法添加到%1。").arg(stowly));
        return;
    }
    sendFileToStowly(*path, item.name);
}

void TodayDownloads::sendFileToStowly(const QString& path, const QString& displayName)
{
    // Detects again right before the hand-off, so the application path used for the launch is
    // current even if the companion was installed or removed meanwhile.
    refreshStowlyIntegrationStatus();
    if (!stowlyIntegrationAvailability().isReady()) {
        setStatusMessage(tr("未检测到兼容的%1，请先安装或更新%1。").arg(stowly));
        return;
    }
    const QString unavailable = tr("文件已不存在或当前路径不可用，无法添加到%1。").arg(stowly);
    const QList<QUrl> urls = StowlyIntegrationContract::normalizedFileURLs({QUrl::fromLocalFile(path)});
    if (urls.isEmpty()) {
        setStatusMessage(unavailable);
        return;
    }
    const QString file = urls.constFirst().toLocalFile();
    // The check applies to the normalised path, the same one given to the launch. A symbolic link
    // is refused; a directory is not required.
    if (!FileSystemIdentity::identifier(file, /*requireDirectory=*/false, /*allowSymbolicLink=*/false)) {
        setStatusMessage(unavailable);
        return;
    }
    setStatusMessage(tr("正在将“%1”添加到%2…").arg(displayName, stowly));
    const auto launched = StowlyIntegrationContract::launch(stowlyIntegrationAvailability().applicationPath, file);
    // Reported from the event loop, as a completion arriving later would be; dropped with this object.
    QMetaObject::invokeMethod(
        this,
        [this, launched, displayName] {
            if (launched)
                setStatusMessage(tr("已将“%1”发送到%2。").arg(displayName, stowly));
            else
                setStatusMessage(tr("无法添加到%1：").arg(stowly) + launched.error());
            // Emitted after the final status message is set, so a listener can already read the
            // outcome. The early returns above end without this signal.
            Q_EMIT stowlyHandOffFinished();
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
