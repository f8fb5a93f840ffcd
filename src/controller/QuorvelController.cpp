/*
 * Builds the parts that watch, file, migrate and undo downloads around one shared
 * ControllerContext, and passes user actions, store opening and clock changes on to them. The
 * parts reach each other through hooks and signals wired up in the constructor. The record stores
 * open once, mostly in the background, and work that needs them waits for that first. A start then
 * loads the history, restores the folder authorisation, takes a baseline of the files present, and
 * only after that runs index, migration and filing. The coroutines begin running when called, so
 * many are started without being awaited; after a wait they check a QPointer, because the
 * controller may have been destroyed meanwhile.
 */
#include "controller/QuorvelController.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ExistingFilesOrganizer.h"
#include "controller/FilingUndo.h"
#include "controller/FolderAuthorization.h"
#include "controller/ItemExplainer.h"
#include "controller/LibraryQueries.h"
#include "controller/ManagedFolderMigration.h"
#include "controller/MidnightRefresh.h"
#include "controller/TodayDownloads.h"
#include "platform/RealtimeAlarm.h"
#include "platform/RealtimeTimerCalls.h"
#include "services/BatchNotificationService.h"
#include "services/FreedesktopNotificationCenter.h"
#include "services/LoginItemService.h"
#include "services/SecurityScopedFolderAccess.h"
#include "services/SystemCalendarMonitor.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QPointer>
#include <QProcess>

namespace quorvel {

// The order of construction matters. The context comes first because the parts keep working on it,
// and a part handed to another by reference, such as the pipeline to FilingUndo or TodayDownloads
// to LibraryQueries, must exist by then. Hooks are looser: they capture the controller and look
// the part up when called, so the migration can be given hooks that use m_library before that is
// created.
QuorvelController::QuorvelController(QuorvelControllerDependencies dependencies, QObject* parent)
    : QObject(parent),
      m_context(std::make_unique<ControllerContext>(
          *dependencies.preferences, std::move(dependencies.clock),
          dependencies.engineOperations ? std::move(*dependencies.engineOperations) : ArchiveFileOperations::live())),
      m_notificationCenter(dependencies.notificationCenter ? std::move(dependencies.notificationCenter)
                                                           : std::make_shared<FreedesktopNotificationCenter>()),
      m_loginItemService(dependencies.loginItemService ? std::move(dependencies.loginItemService)
                                                       : std::make_unique<LoginItemService>()),
      m_openFolder(std::move(dependencies.openFolder))
{
    m_notificationService = std::make_unique<BatchNotificationService>(m_notificationCenter);
    m_authorization = std::make_unique<FolderAuthorization>(*m_context, dependencies.folderChooser);
    m_pipeline = std::make_unique<CandidatePipeline>(*m_context);
    m_migration = std::make_unique<ManagedFolderMigration>(*m_context, migrationHooks());
    m_today = std::make_unique<TodayDownloads>(*m_context, std::move(dependencies.folderPresenter),
                                               [this](const QString& message) { pauseAfterBlockingFailure(message); });
    m_today->setFilingInProgress([this] { return m_pipeline->isScanInProgress(); });
    m_library = std::make_unique<LibraryQueries>(*m_context, *m_today, dependencies.saveFileChooser);
    m_existingFiles = std::make_unique<ExistingFilesOrganizer>(
        *m_context, *m_pipeline, [this](const QString& message) { revokeFolderAccess(message, false); },
        [this] { m_today->refreshTodayFilesNow(); });
    m_filingUndo = std::make_unique<FilingUndo>(
        *m_context, *m_pipeline, *m_migration,
        FilingUndo::Hooks{[this](const QString& message) { pauseAfterBlockingFailure(message); },
                          [this] { return m_library->refreshRecentOperations(); }});
    // The batch notification's button takes its batch back; the centre may outlive the controller.
    m_notificationCenter->setActionHandler(
        [guard = QPointer<QuorvelController>(this)](const QString& request, const QString& key) {
            const auto batch = BatchNotificationService::batchToUndo(request, key);
            if (guard && batch)
                QCoro::connect(guard->undoBatch(*batch), guard.data(), [](const FilingUndoOutcome&) {});
        });
    m_calendarMonitor =
        std::make_unique<SystemCalendarMonitor>(QDBusConnection::systemBus(), QStringLiteral("/etc/localtime"),
                                                liveRealtimeTimerCalls(), m_context->inotifyHub);
    m_midnightAlarm = std::make_unique<RealtimeAlarm>();
    // The pipeline was created before the parts its hooks reach, so it gets them now. Linking the
    // tree changes needs both the pipeline and the library's reconciler and so comes afterwards.
    m_pipeline->setHooks(pipelineHooks());
    connectTreeChangesToPipeline();
    if (!m_openFolder)
        m_openFolder = [](const QString& folder) { QProcess::startDetached(QStringLiteral("xdg-open"), {folder}); };

    // The saved settings enter the state before the stores are opened, since a store failure sets
    // the pause itself and must not be overwritten by the saved value.
    ControllerState& state = m_context->state;
    const ControllerPreferences& preferences = m_context->preferences;
    state.setPaused(preferences.isPaused());
    state.setNotificationsEnabled(preferences.notificationsEnabled());
    state.setDelayedOrganizationEnabled(preferences.delayedOrganizationEnabled());
    state.setOrganizeExtractedFoldersEnabled(preferences.organizeExtractedFolders());
    // Kept as the last step: injected stores are adopted inside this call, so storesOpened is
    // emitted before anyone can have connected to the new controller. waitForStores therefore
    // looks at m_storesOpen first.
    if (dependencies.stores)
        adoptInjectedStores(std::move(*dependencies.stores));
    else
        openStoresInBackground(dependencies.storeFactory ? std::move(*dependencies.storeFactory)
                                                         : QuorvelControllerStoreFactory::defaultFiles());
}

QuorvelController::~QuorvelController()
{
    // The notification centre is shared and may live on, so its handler is taken out before the
    // parts are shut down.
    m_notificationCenter->setActionHandler({});
    stop();
}

const ControllerState& QuorvelController::state() const
{
    return m_context->state;
}

ControllerState* QuorvelController::statePointer() const
{
    return &m_context->state;
}

std::optional<QString> QuorvelController::downloadsPath() const
{
    return m_context->downloadsPath;
}

// What an opening attempt produced: the stores that opened and, for the others, the error's text.
// The unique_ptr members make it move-only, so the background job hands it back through a shared
// pointer.
struct QuorvelController::OpenedStores
{
    std::unique_ptr<LocalMetadataStore> metadataStore;
    std::unique_ptr<HistoryStore> historyStore;
    std::unique_ptr<DownloadsIndexStore> downloadsIndexStore;
    std::optional<QString> recordStoreFailure;
    std::optional<QString> indexStoreFailure;
};

// Injected stores take the same path as opened ones but carry no failure text. A store left null
// here is simply absent: it causes neither the pause nor the message that a failed opening does.
void QuorvelController::adoptInjectedStores(QuorvelControllerStores stores)
{
    OpenedStores opened;
    opened.metadataStore = std::move(stores.metadataStore);
    opened.historyStore = std::move(stores.historyStore);
    opened.downloadsIndexStore = std::move(stores.downloadsIndexStore);
    adoptOpenedStores(opened);
}

// Opens the stores on an actor of their own, so that a long upgrade does not hold up the caller.
// Two jobs are handed over before the first wait: a probe that tells whether an upgrade is due,
// and the opening itself. The probe's answer lets the upgrade notice appear while the opening is
// still under way.
QCoro::Task<> QuorvelController::openStoresInBackground(QuorvelControllerStoreFactory factory)
{
    m_storeOpener = std::make_unique<Actor<QuorvelControllerStoreFactory>>(
        std::make_unique<QuorvelControllerStoreFactory>(std::move(factory)), QStringLiteral("StoreOpening"));
    // A factory without a needsUpgrade function counts as needing no upgrade.
    auto probing = m_storeOpener->write(
        [](QuorvelControllerStoreFactory& stores) { return stores.needsUpgrade && stores.needsUpgrade(); });
    auto opening = m_storeOpener->write([](QuorvelControllerStoreFactory& stores) {
        auto opened = std::make_shared<OpenedStores>();
        // The history store is only tried once the metadata store opened.
        if (auto metadata = stores.openMetadataStore()) {
            opened->metadataStore = std::make_unique<LocalMetadataStore>(std::move(*metadata));
            if (auto history = stores.openHistoryStore())
                opened->historyStore = std::make_unique<HistoryStore>(std::move(*history));
            else
                opened->recordStoreFailure = history.error().description();
        } else {
            opened->recordStoreFailure = metadata.error().description();
        }
        // The index is tried whatever became of the record stores. Its failure is kept apart
        // because it leads to an error message in the state, while a record store failure pauses
        // the organising.
        if (auto index = stores.openDownloadsIndexStore())
            opened->downloadsIndexStore = std::make_unique<DownloadsIndexStore>(std::move(*index));
        else
            opened->indexStoreFailure = index.error().description();
        return opened;
    });

    QPointer<QuorvelController> self(this);
    bool upgrading = false;
    std::shared_ptr<OpenedStores> opened;
    QString before;
    // Nobody awaits this task: a failure must end in the state, or start() would wait for ever.
    try {
        upgrading = co_await probing;
        if (!self)
            co_return;
        // Remembered so that the line can be put back once the upgrade is over.
        before = m_context->state.statusMessage();
        m_storesUpgrading = upgrading;
        if (upgrading)
            setStatusMessage(upgradingRecordsMessage());
        opened = co_await opening;
    } catch (const std::exception& exception) {
        // Whatever had been opened is given up for a fresh, empty result that carries just the
        // failure, so adoptOpenedStores pauses and waiting callers still go on.
        opened = std::make_shared<OpenedStores>();
        opened->recordStoreFailure = QString::fromLocal8Bit(exception.what());
    }
    if (!self)
        co_return;
    m_storeOpener.reset(); // its work is done; no thread stays idle for the rest of the run
    ControllerState& state = m_context->state;
    // The upgrade notice stands only while the upgrade runs; a newer report stays.
    if (upgrading && state.statusMessage() == upgradingRecordsMessage())
        state.setStatusMessage(before);
    adoptOpenedStores(*opened);
}

// Moves each opened store into an actor of its own and ends the opening phase. It runs for success
// and failure alike, so afterwards hasRecordStores(), not m_storesOpen, tells whether records can
// be used.
void QuorvelController::adoptOpenedStores(OpenedStores& opened)
{
    ControllerContext& context = *m_context;
    if (opened.metadataStore)
        context.metadataStore = std::make_unique<Actor<LocalMetadataStore>>(std::move(opened.metadataStore),
                                                                            QStringLiteral("LocalMetadataStore"));
    if (opened.historyStore)
        context.historyStore =
            std::make_unique<Actor<HistoryStore>>(std::move(opened.historyStore), QStringLiteral("HistoryStore"));
    if (opened.downloadsIndexStore)
        context.downloadsIndexStore = std::make_unique<Actor<DownloadsIndexStore>>(
            std::move(opened.downloadsIndexStore), QStringLiteral("DownloadsIndexStore"));
    if (opened.indexStoreFailure)
        context.state.setDownloadsIndexErrorMessage(*opened.indexStoreFailure);
    if (opened.recordStoreFailure) {
        // The missing store alone blocks resuming; no restart flag is needed.
        const QString message = tr("本地记录存储不可用：") + *opened.recordStoreFailure;
        // The pause is also written to the preferences, so it is still in force at the next start,
        // even if the stores open then. The message is kept for togglePaused, which shows it again
        // when resuming is refused.
        context.state.setPaused(true);
        context.preferences.setBool(ControllerPreferences::isPausedKey, true);
        m_blockingFailureMessage = message;
        setStatusMessage(message);
    }
    // Both flags are set before the signal, so a slot that calls waitForStores or togglePaused
    // already sees the opening as finished.
    m_storesOpen = true;
    m_storesUpgrading = false;
    Q_EMIT storesOpened();
}

// Returns when the opening attempt is over, whether or not it succeeded; a caller that needs
// records must still check for them. The flag is tested first because the signal is emitted once,
// and waiting for it afterwards would not end.
QCoro::Task<> QuorvelController::waitForStores()
{
    if (m_storesOpen)
        co_return;
    co_await qCoro(this, &QuorvelController::storesOpened);
}

// The hooks hold a plain pointer to the controller, which owns the migration they are given to.
// Each looks up its part at call time, as m_library and m_today do not exist yet when the
// constructor calls this.
ManagedFolderMigrationHooks QuorvelController::migrationHooks()
{
    ManagedFolderMigrationHooks hooks;
    hooks.pauseAfterBlockingFailure = [this](const QString& message) { pauseAfterBlockingFailure(message); };
    hooks.refreshRecentOperations = [this] { return m_library->refreshRecentOperations(); };
    hooks.refreshTodayFilesNow = [this] { m_today->refreshTodayFilesNow(); };
    // Passes no batch, unlike the pipeline's hook: a migration pass has no filing batch that the
    // notification could take back.
    hooks.sendBatchNotification = [this](int succeeded, int failed) -> QCoro::Task<> {
        if (const auto sent = co_await m_notificationService->sendBatchNotification(succeeded, failed); !sent)
            qWarning("The batch notification could not be posted: %s", qUtf8Printable(sent.error().description()));
    };
    return hooks;
}

// Connects the pipeline to the controller's pausing and revoking, and to the lists that need a
// refresh after filing. The restart flag is handed over as a function, not a value, so the
// pipeline sees a blocking failure that happened after the hooks were set.
CandidatePipelineHooks QuorvelController::pipelineHooks()
{
    CandidatePipelineHooks hooks;
    hooks.revokeFolderAccess = [this](const QString& message) { revokeFolderAccess(message, /*clearBookmark=*/false); };
    hooks.pauseAfterBlockingFailure = [this](const QString& message) { pauseAfterBlockingFailure(message); };
    hooks.blockingFailureRequiresRestart = [this] { return m_blockingFailureRequiresRestart; };
    hooks.refreshTodayFilesNow = [this] { m_today->refreshTodayFilesNow(); };
    hooks.refreshRecentOperations = [this] { return m_library->refreshRecentOperations(); };
    hooks.sendBatchNotification = [this](int succeeded, int failed) -> QCoro::Task<> {
        // Sent only for a scan that filed something: its batch is the one the notification can undo.
        const QUuid batch = m_pipeline->lastFiledBatch();
        // A null batch becomes an empty optional, so the notification service is told that there
        // is no batch instead of being given a null id.
        const auto sent = co_await m_notificationService->sendBatchNotification(
            succeeded, failed, batch.isNull() ? std::nullopt : std::optional(batch));
        // A summary that cannot be posted is not worth more than a log line.
        if (!sent)
            qWarning("The batch notification could not be posted: %s", qUtf8Printable(sent.error().description()));
    };
    return hooks;
}

// Keeps index passes and filing scans from running into each other, and lets each prompt the
// other. A pass is deferred while a scan runs and resumed by scanFinished; in return, tree changes
// are noted in the pipeline, and a reconciled change can start a new scan.
void QuorvelController::connectTreeChangesToPipeline()
{
    DownloadsIndexReconciler& reconciler = m_library->reconciler();
    reconciler.setDeferWhile([this] { return m_pipeline->isScanInProgress(); });
    connect(m_pipeline.get(), &CandidatePipeline::scanFinished, &reconciler,
            &DownloadsIndexReconciler::resumeDeferredPass);
    connect(&reconciler, &DownloadsIndexReconciler::downloadsTreeChanged, m_pipeline.get(),
            &CandidatePipeline::noteDownloadsTreeChange);
    // Extracted folders whose activity settled meanwhile are picked up.
    connect(&reconciler, &DownloadsIndexReconciler::treeChangesReconciled, this, [this] {
        // The scan is started here and not awaited. Both conditions are read when the signal
        // arrives, so a setting changed since the connection was made counts.
        if (m_context->state.organizeExtractedFoldersEnabled() && !m_context->state.isPaused())
            static_cast<void>(m_pipeline->scanAndProcessCandidates(/*discoverAutomaticFiles=*/true));
    });
}

void QuorvelController::setStatusMessage(const QString& message)
{
    m_context->state.setStatusMessage(message);
}

// --- Lifetime -------------------------------------------------------------------------------

QCoro::Task<> QuorvelController::startForInspection()
{
    if (m_hasStarted)
        co_return;
    // Doubles as the sign that stop() has run: stop() clears it, and a start that was waiting
    // meanwhile sees that at its next check and leaves. It is set before the first wait so that a
    // second call during the wait returns at once.
    m_hasStarted = true;
    QPointer<QuorvelController> self(this);
    co_await waitForStores();
    if (!self || !m_hasStarted)
        co_return;
    co_await loadHistoryAtStart();
    if (!self || !m_hasStarted)
        co_return;
    // The short start ends with the folder access and the baseline. No monitor, migration,
    // midnight alarm or filing is started on this path, in contrast to start().
    restoreFolderAuthorization();
    if (m_context->state.hasFolderAccess())
        captureBaseline();
}

// The full start. History comes before anything that could write new records, and folder access
// before anything that touches files. Each wait is followed by a check, since the controller may
// be gone or, at most of these points, stopped.
QCoro::Task<> QuorvelController::start()
{
    if (m_hasStarted)
        co_return;
    m_hasStarted = true;
    QPointer<QuorvelController> self(this);

    m_today->refreshStowlyIntegrationStatus();
    co_await waitForStores();
    if (!self || !m_hasStarted)
        co_return;
    co_await loadHistoryAtStart();
    if (!self)
        co_return;
    readLoginItemAtStart();
    co_await checkNotificationPermission();
    if (!self || !m_hasStarted)
        co_return;

    // The calendar observers and the midnight alarm are set up even if no folder was restored, so
    // day changes are already followed when the user authorises one later.
    restoreFolderAuthorization();
    installCalendarObservers();
    scheduleMidnightRefresh();
    // Without access the start ends here. The folder's work is then begun by
    // authorizeDownloadsFolder, through startFolderWork.
    if (!m_context->state.hasFolderAccess())
        co_return;

    // Taken before the root monitor starts, so that files already present are known before the
    // first change is reported.
    captureBaseline();
    // Queued on the engine ahead of any later call; nothing here waits for it.
    m_migration->removeAbandonedNewFolders();
    m_library->startDownloadsTreeMonitor();
    co_await m_library->reconcileDownloadsIndex();
    if (!self || !m_hasStarted)
        co_return;

    // Asked after the index pass, because the user may have paused during it. The index and
    // today's list are kept up to date even when automatic organising is not allowed.
    if (automaticOrganizationAllowed()) {
        co_await m_migration->migrateManagedFolders();
        if (!self || !m_hasStarted)
            co_return;
        m_pipeline->startRootMonitor();
        co_await m_pipeline->processDelayedDownloadsIfNeeded();
        if (!self)
            co_return;
    }
    m_today->refreshTodayFilesNow();
}

// Copies the older records from the metadata store into the history store, then shows the first
// page from there. This happens at each start. A failure of the import or of the page read ends in
// a blocking pause, so that nothing is filed while the history cannot be kept.
QCoro::Task<> QuorvelController::loadHistoryAtStart()
{
    // The missing stores have already been reported, and the pause set, by adoptOpenedStores.
    if (!m_context->hasRecordStores())
        co_return;
    QPointer<QuorvelController> self(this);
    auto& metadata = *m_context->metadataStore;
    auto& history = *m_context->historyStore;

    // Calls are made before they are awaited: GCC 12 destroys a capturing lambda written inside a
    // co_await expression twice (its captured list would be released once too often).
    auto reading = metadata.read([](LocalMetadataStore& store) { return store.loadOperationRecords(); });
    const QList<OperationRecord> legacy = co_await reading;
    if (!self)
        co_return;
    auto importing = history.write([legacy](HistoryStore& store) { return store.importLegacyRecords(legacy); });
    const auto imported = co_await importing;
    if (!self)
        co_return;
    const QString failurePrefix = tr("无法迁移或读取整理记录，自动整理已暂停：");
    if (!imported) {
        pauseAfterBlockingFailure(failurePrefix + imported.error().description());
        co_return;
    }
    auto paging = history.read([](HistoryStore& store) { return store.page(HistoryFilter{}, std::nullopt, 100); });
    const auto page = co_await paging;
    if (!self)
        co_return;
    if (!page) {
        pauseAfterBlockingFailure(failurePrefix + page.error().description());
        co_return;
    }
    ControllerState& state = m_context->state;
    // The list holds one page while the counts cover the whole history. With 340 stored records,
    // the list would have 100 entries and both counts would be 340; they agree because the filter
    // is empty.
    state.setRecentOperations(page->records);
    state.setHistoryTotalCount(page->totalCount);
    state.setTotalOperationCount(page->totalCount);
}

// The switch is taken from the login item service, not from the preferences, so a change made
// outside the program shows up at the next start. An item that still awaits approval counts as
// switched on, as it does in setLaunchAtLogin.
void QuorvelController::readLoginItemAtStart()
{
    switch (m_loginItemService->state()) {
    case LoginItemState::requiresApproval:
        m_context->state.setLaunchAtLogin(true);
        setStatusMessage(tr("登录启动需要在“系统设置”中批准。"));
        break;
    case LoginItemState::enabled:
        m_context->state.setLaunchAtLogin(true);
        break;
    case LoginItemState::disabled:
    case LoginItemState::unavailable:
        m_context->state.setLaunchAtLogin(false);
        break;
    }
}

// Can switch notifications off but not on. With the setting already off, the service is not asked
// at all.
QCoro::Task<> QuorvelController::checkNotificationPermission()
{
    if (!m_context->state.notificationsEnabled())
        co_return;
    QPointer<QuorvelController> self(this);
    const NotificationAuthorizationStatus status = co_await m_notificationService->authorizationStatus();
    if (!self)
        co_return;
    // Only a refusal switches notifications off. Undetermined means no notification server
    // answers right now (a headless run, a session without a bus): that must never turn off the
    // desktop's notifications for good.
    if (status == NotificationAuthorizationStatus::denied) {
        // State and preference change together; with the state alone, the constructor would read
        // the old preference and switch notifications on again at the next start.
        m_context->state.setNotificationsEnabled(false);
        m_context->preferences.setBool(ControllerPreferences::notificationsEnabledKey, false);
    }
}

// Ends the work and leaves the controller ready for another start(). Access and path are cleared
// first, so that runs still under way find the folder gone at their next step; then timers,
// monitors and pending candidates go. The destructor calls this too, so it must cope with a
// controller that never started. The saved authorisation is not touched.
void QuorvelController::stop()
{
    ControllerContext& context = *m_context;
    context.invalidateAutomaticWork();
    context.state.setHasFolderAccess(false);
    context.downloadsPath.reset();

    m_library->cancelQueries();
    m_library->cancelIndexDebounce();
    m_pipeline->cancelRetry();
    m_midnightAlarm->cancel();
    m_midnightRefreshDelay.reset();

    m_pipeline->stopRootMonitor();
    m_library->stopDownloadsTreeMonitor();
    m_today->stopTodayMonitor();
    m_pipeline->stopAllFinalizationMonitors();
    m_pipeline->clearPendingCandidates();
    m_migration->cancelRunningMigration();

    // Removing the connections also keeps a later start() from adding a second set, which would
    // handle each clock change twice.
    if (m_calendarObserversInstalled) {
        disconnect(m_calendarMonitor.get(), nullptr, this, nullptr);
        // A firing already on its way must not refresh a stopped controller.
        disconnect(m_midnightAlarm.get(), nullptr, this, nullptr);
        m_calendarObserversInstalled = false;
    }
    // Given up after the monitors that watch the folder have been stopped, the same order as in
    // revokeFolderAccess.
    m_authorization->dropAccess();
    // Makes a start() that is still waiting leave at its next check of the flag, and allows a new
    // one.
    m_hasStarted = false;
}

// --- Pausing --------------------------------------------------------------------------------

bool QuorvelController::isResumeBlocked() const
{
    // Two separate reasons: the record stores are not there, or a blocking failure happened. The
    // second flag is not cleared by any method here, so that refusal lasts as long as this
    // controller does.
    return !m_context->hasRecordStores() || m_blockingFailureRequiresRestart;
}

// The stop that the parts ask for through their hooks when going on would be doubtful. The pause
// is saved but the restart flag is not, so after a restart the program is still paused and the
// user can resume. The whole pending map is cleared, whereas an ordinary pause drops just the
// runtime candidates.
void QuorvelController::pauseAfterBlockingFailure(const QString& message)
{
    m_blockingFailureRequiresRestart = true;
    m_blockingFailureMessage = message;
    m_context->state.setPaused(true);
    m_context->preferences.setBool(ControllerPreferences::isPausedKey, true);

    m_pipeline->stopRootMonitor();
    m_pipeline->stopAllFinalizationMonitors();
    m_pipeline->clearPendingCandidates();
    m_pipeline->cancelRetry();
    m_migration->cancelRunningMigration();
    // Set last, so that nothing reported by the steps above replaces the reason for the pause.
    setStatusMessage(message);
}

void QuorvelController::setPaused(bool paused)
{
    // Asking for the state already in force just repeats its message. Otherwise the toggle
    // decides, and it may refuse: after setPaused(false) the controller can still be paused, so a
    // caller has to read the state.
    if (m_context->state.isPaused() == paused) {
        setStatusMessage(paused ? tr("自动整理已暂停。") : tr("自动整理已开启。"));
        return;
    }
    togglePaused();
}

// Switches between paused and running. Resuming can be refused, pausing cannot. The new value is
// saved before the folder is looked at, so a user without an authorised folder still leaves the
// pause.
void QuorvelController::togglePaused()
{
    ControllerContext& context = *m_context;
    // Tested before isResumeBlocked(), which is also true while the stores are still opening, and
    // would then show a failure that has not happened.
    if (context.state.isPaused() && !m_storesOpen) {
        // Not refused: the records are not known to be missing, only not open yet.
        setStatusMessage(m_storesUpgrading ? upgradingRecordsMessage() : tr("正在打开本地记录…"));
        return;
    }
    if (context.state.isPaused() && isResumeBlocked()) {
        setStatusMessage(!m_blockingFailureMessage.isEmpty()
                             ? m_blockingFailureMessage
                             : tr("Quorvel 检测到需要处理的存储或目录安全问题，请解决后重新启动。"));
        return;
    }
    const bool paused = !context.state.isPaused();
    context.state.setPaused(paused);
    // Done in both directions, so that automatic work begun under the previous setting does not
    // carry on under the new one.
    context.invalidateAutomaticWork();
    context.preferences.setBool(ControllerPreferences::isPausedKey, paused);

    if (paused) {
        m_migration->cancelRunningMigration();
        m_pipeline->stopRootMonitor();
        // Just the runtime candidates are dropped. The retry is then scheduled afresh for whatever
        // is still pending, since the pause concerns automatic organising.
        m_pipeline->dropRuntimeCandidates();
        setStatusMessage(tr("自动整理已暂停。"));
        m_pipeline->scheduleRetryIfNeeded();
        return;
    }
    // The controller is running from here on, but with nothing to watch. Authorising a folder
    // later starts the monitor through startFolderWork.
    if (!context.state.hasFolderAccess()) {
        setStatusMessage(tr("请先授权“下载”文件夹。"));
        return;
    }
    // The files present now form the new baseline before the root monitor reports its first
    // change.
    captureBaseline();
    if (!context.state.hasFolderAccess())
        return; // the folder could not be listed and access was revoked with that message
    m_pipeline->startRootMonitor();
    setStatusMessage(tr("自动整理已开启。"));
    // Started without waiting, and after the message, so that what this work reports appears later
    // and stays visible.
    runMigrationsAndDelayedDownloads();
}

// Migration comes first and filing after it, so the day folders are settled before delayed
// downloads are processed. The controller may be destroyed during the migration, hence the check
// before m_pipeline is used.
QCoro::Task<> QuorvelController::runMigrationsAndDelayedDownloads()
{
    QPointer<QuorvelController> self(this);
    co_await m_migration->migrateManagedFolders();
    if (!self)
        co_return;
    co_await m_pipeline->processDelayedDownloadsIfNeeded();
}

// The three conditions for work the user did not ask for directly: not paused, onboarding
// finished, and record stores present. Folder access is not among them and has to be checked by
// the caller.
bool QuorvelController::automaticOrganizationAllowed() const
{
    return !m_context->state.isPaused() && m_context->preferences.onboardingCompleted() && m_context->hasRecordStores();
}

// A folder that cannot be listed costs the access, though its saved authorisation is kept. Callers
// must therefore look at hasFolderAccess() again afterwards before they start monitors.
void QuorvelController::captureBaseline()
{
    if (const auto failure = m_pipeline->captureCurrentFilesAsBaseline())
        revokeFolderAccess(*failure, /*clearBookmark=*/false);
}

// --- Folder authorisation -------------------------------------------------------------------

std::expected<void, AuthorizationFailure> QuorvelController::activateSavedFolderAuthorization()
{
    // The new access is opened before anything is stopped, so a failure returns with the current
    // folder, its monitors and its candidates as they were; the caller decides whether to revoke.
    auto opened = m_authorization->openSavedAuthorization();
    if (!opened)
        return std::unexpected(opened.error());
    // From here the old folder is left: monitors stop before its access is replaced, and its
    // pending candidates go because they name files of that folder. The monitors stay off until
    // the caller starts them.
    m_pipeline->stopRootMonitor();
    m_library->stopDownloadsTreeMonitor();
    m_library->cancelIndexDebounce();
    m_today->stopTodayMonitor();
    m_authorization->adoptAccess(std::move(*opened));
    m_pipeline->stopAllFinalizationMonitors();
    m_pipeline->clearPendingCandidates();
    return {};
}

void QuorvelController::restoreFolderAuthorization()
{
    // Nothing was ever authorised, or it was cleared. The state is reset without a message, so
    // whatever the status line says remains.
    if (!m_authorization->hasSavedBookmark()) {
        revokeFolderAccess(std::nullopt, /*clearBookmark=*/false);
        return;
    }
    auto activated = activateSavedFolderAuthorization();
    if (activated)
        return;
    // A folder that may never be authorised stays refused, so its authorisation is cleared; any
    // other failure may pass, and the authorisation is kept for then.
    if (activated.error().folderRefused)
        revokeFolderAccess(tr("已撤销保存的“下载”文件夹授权：") + activated.error().description,
                           /*clearBookmark=*/true);
    else
        revokeFolderAccess(tr("“下载”文件夹授权已失效，请重新授权：") + activated.error().description,
                           /*clearBookmark=*/false);
}

// Takes the folder out of use at once: monitors first, then the access, then what was known about
// its files. The pause setting is not changed, so organising can go on once a folder is authorised
// again. Without a message, the status line is left alone.
void QuorvelController::revokeFolderAccess(const std::optional<QString>& message, bool clearBookmark)
{
    m_pipeline->stopRootMonitor();
    m_library->stopDownloadsTreeMonitor();
    m_library->cancelIndexDebounce();
    m_today->stopTodayMonitor();
    m_authorization->dropAccess();

    m_context->state.setHasFolderAccess(false);
    m_today->clearTodayFiles();
    m_pipeline->clearBaseline();
    m_pipeline->stopAllFinalizationMonitors();
    m_pipeline->clearPendingCandidates();
    m_pipeline->cancelRetry();
    // Set where the folder was refused for good; in the other cases the saved authorisation stays,
    // and the next start tries it again.
    if (clearBookmark)
        m_authorization->clearBookmark();
    if (message)
        setStatusMessage(*message);
}

QCoro::Task<> QuorvelController::chooseDownloadsFolder()
{
    QPointer<QuorvelController> self(this);
    const std::optional<QString> chosen = co_await m_authorization->chooseFolder();
    if (!self)
        co_return;
    // Closing the chooser changes nothing. With a folder already in use, not even a message
    // appears, because that folder is still organised.
    if (!chosen) {
        if (!m_context->state.hasFolderAccess())
            setStatusMessage(tr("未授权文件夹，Quorvel 不会整理任何文件。"));
        co_return;
    }
    co_await authorizeDownloadsFolder(*chosen);
}

// Checks the folder, saves its authorisation, activates it and takes the baseline, then starts the
// work without waiting for it. Callers that need the end of that work can listen for
// folderWorkFinished.
QCoro::Task<> QuorvelController::authorizeDownloadsFolder(const QString& folder)
{
    // The folder's work starts with the index, and onboarding follows with the records.
    QPointer<QuorvelController> self(this);
    co_await waitForStores();
    if (!self)
        co_return;
    // Linux has no security scope to start: the chosen folder is simply readable or not, which
    // activation checks.
    if (const auto refusal = FolderAuthorization::refusalOf(folder)) {
        setStatusMessage(*refusal);
        co_return;
    }
    // Only the user's standard downloads folder is accepted. Both refusals come before anything is
    // saved, so a wrong choice leaves the present authorisation in place.
    if (!FolderAuthorization::isStandardDownloadsFolder(folder)) {
        setStatusMessage(tr("请选择当前用户的“下载”文件夹。"));
        co_return;
    }
    const QString failurePrefix = tr("无法保存文件夹授权：");
    // Saved first because activation opens what was saved, not the path given here. Should
    // activation then fail, the saved authorisation is cleared again if the folder was refused,
    // and kept otherwise.
    if (auto saved = m_authorization->saveBookmark(folder); !saved) {
        revokeFolderAccess(failurePrefix + saved.error(), /*clearBookmark=*/false);
        co_return;
    }
    if (auto activated = activateSavedFolderAuthorization(); !activated) {
        revokeFolderAccess(failurePrefix + activated.error().description, activated.error().folderRefused);
        co_return;
    }
    captureBaseline();
    if (!m_context->state.hasFolderAccess())
        co_return;
    // Said before the folder's work starts: a report of that work, or of whatever the user does
    // next, is newer and must stay the last word.
    setStatusMessage(tr("已授权“下载”文件夹。"));
    m_today->refreshTodayFilesNow();
    startFolderWork();
}

// The folder part of start(), for a folder authorised while the program runs. Cleaning up and
// indexing take place even while paused; monitoring, migration and filing depend on
// automaticOrganizationAllowed().
QCoro::Task<> QuorvelController::startFolderWork()
{
    QPointer<QuorvelController> self(this);
    m_migration->removeAbandonedNewFolders();
    m_library->startDownloadsTreeMonitor();
    co_await m_library->reconcileDownloadsIndex();
    if (!self)
        co_return;
    // Access is asked for again because it may have been revoked while the index was being
    // reconciled.
    if (automaticOrganizationAllowed() && m_context->state.hasFolderAccess()) {
        m_pipeline->startRootMonitor();
        co_await m_migration->migrateManagedFolders();
        if (!self)
            co_return;
        co_await m_pipeline->processDelayedDownloadsIfNeeded();
        if (!self)
            co_return;
    }
    // Also sent when automatic work was not allowed and was skipped, so a listener is not left
    // waiting.
    Q_EMIT folderWorkFinished();
}

void QuorvelController::openDownloadsFolder()
{
    // Both are checked because the path is an optional that is dereferenced below.
    if (!m_context->downloadsPath || !m_context->state.hasFolderAccess()) {
        setStatusMessage(tr("请先授权“下载”文件夹。"));
        return;
    }
    m_openFolder(*m_context->downloadsPath);
}

// The result is false both when the folder could not be opened and when the attempt was cut short
// by an exception; the second case is also logged.
QCoro::Task<bool> QuorvelController::openTodayFolder(std::optional<QString> targetDisplayID)
{
    // Nobody may be awaiting this task: a store that stops meanwhile must not escape it.
    try {
        auto opening = m_today->openTodayFolder(std::move(targetDisplayID));
        co_return co_await opening;
    } catch (const std::exception& exception) {
        qWarning("Opening today's folder was interrupted: %s", exception.what());
    }
    co_return false;
}

// --- Settings and onboarding ----------------------------------------------------------------

void QuorvelController::setDelayedOrganizationEnabled(bool enabled)
{
    ControllerContext& context = *m_context;
    // An unchanged value returns early, which saves a needless rescan and leaves pending
    // candidates in place.
    if (context.state.delayedOrganizationEnabled() == enabled)
        return;
    context.state.setDelayedOrganizationEnabled(enabled);
    context.preferences.setBool(ControllerPreferences::delayedOrganizationEnabledKey, enabled);
    // Runtime candidates were collected under the old rule about when to file, so they are dropped
    // and the rescan at the end finds files anew under the new one.
    context.invalidateAutomaticWork();
    m_pipeline->dropRuntimeCandidates();
    m_pipeline->scheduleRetryIfNeeded();
    setStatusMessage(enabled ? tr("已开启延迟整理：当天下载留在原处，次日整理昨日及更早的文件。")
                             : tr("已关闭延迟整理，恢复自动整理新下载的文件。"));
    rescanAfterSettingChange();
}

void QuorvelController::setOrganizeExtractedFoldersEnabled(bool enabled)
{
    ControllerContext& context = *m_context;
    if (context.state.organizeExtractedFoldersEnabled() == enabled)
        return;
    context.state.setOrganizeExtractedFoldersEnabled(enabled);
    context.preferences.setBool(ControllerPreferences::organizeExtractedFoldersKey, enabled);
    context.invalidateAutomaticWork();
    // Needed just when switching off: folders already waiting would otherwise still be filed.
    // Other candidates stay pending, and the retry is scheduled again for them.
    if (!enabled)
        m_pipeline->dropExtractedFolderCandidates();
    m_pipeline->scheduleRetryIfNeeded();
    setStatusMessage(enabled ? tr("已开启解压文件夹整理：核对 ZIP、RAR 或 7z 内容并等待稳定后，整体归档。")
                             : tr("已关闭解压文件夹整理。"));
    rescanAfterSettingChange();
}

// Both setters call this without waiting. While paused or before onboarding is finished the new
// setting is merely stored, and it takes effect with the next scan that is allowed.
QCoro::Task<> QuorvelController::rescanAfterSettingChange()
{
    if (m_context->state.isPaused() || !m_context->preferences.onboardingCompleted())
        co_return;
    co_await m_pipeline->scanAndProcessCandidates(/*discoverAutomaticFiles=*/true);
}

// Switching off needs no permission and finishes without a wait. Switching on asks the
// notification service first, and the setting follows its answer.
QCoro::Task<> QuorvelController::setNotificationsEnabled(bool enabled)
{
    ControllerContext& context = *m_context;
    if (!enabled) {
        context.state.setNotificationsEnabled(false);
        context.preferences.setBool(ControllerPreferences::notificationsEnabledKey, false);
        setStatusMessage(tr("已关闭整理完成通知。"));
        co_return;
    }
    QPointer<QuorvelController> self(this);
    const auto granted = co_await m_notificationService->requestAuthorization();
    if (!self)
        co_return;
    // This tests for an error, not for a refusal. A refusal arrives as a value of false, passes
    // this check, and is stored as off below with a message of its own.
    if (!granted) {
        context.state.setNotificationsEnabled(false);
        context.preferences.setBool(ControllerPreferences::notificationsEnabledKey, false);
        setStatusMessage(tr("通知设置失败：") + granted.error().description());
        co_return;
    }
    context.state.setNotificationsEnabled(*granted);
    context.preferences.setBool(ControllerPreferences::notificationsEnabledKey, *granted);
    setStatusMessage(*granted ? tr("已开启整理完成通知。") : tr("通知权限未获批准。"));
}

void QuorvelController::setLaunchAtLogin(bool enabled)
{
    const auto changed = m_loginItemService->setEnabled(enabled);
    // Read after the attempt, whether it worked or not, so the switch shows what the system has
    // and not what was wished for. If switching off fails while the item is enabled, the switch
    // stays on.
    const LoginItemState status = m_loginItemService->state();
    ControllerState& state = m_context->state;
    if (!changed) {
        state.setLaunchAtLogin(status == LoginItemState::enabled || status == LoginItemState::requiresApproval);
        setStatusMessage(tr("登录启动设置失败：") + changed.error().description());
        return;
    }
    // The message follows the reported state as well: a call with true that leaves the item
    // disabled reports that starting at login is off.
    switch (status) {
    case LoginItemState::disabled:
        state.setLaunchAtLogin(false);
        setStatusMessage(tr("已关闭登录时自动启动。"));
        break;
    case LoginItemState::requiresApproval:
        state.setLaunchAtLogin(true);
        setStatusMessage(tr("请在“系统设置 › 通用 › 登录项”中批准 Quorvel。"));
        break;
    case LoginItemState::enabled:
        state.setLaunchAtLogin(true);
        setStatusMessage(tr("已开启登录时自动启动。"));
        break;
    case LoginItemState::unavailable:
        state.setLaunchAtLogin(false);
        setStatusMessage(tr("当前构建无法配置登录启动；请使用已签名并安装的应用重试。"));
        break;
    }
}

// Finishes the setup once stores and folder are there. If either is missing, it returns before the
// preference is written, so onboarding remains open and can be completed later.
QCoro::Task<> QuorvelController::completeOnboarding(bool organizeExisting, bool launchAtLogin)
{
    QPointer<QuorvelController> self(this);
    co_await waitForStores();
    if (!self)
        co_return;
    ControllerContext& context = *m_context;
    if (!context.hasRecordStores()) {
        setStatusMessage(tr("本地记录存储不可用，暂时无法完成设置。"));
        co_return;
    }
    if (!context.state.hasFolderAccess()) {
        setStatusMessage(tr("请先授权“下载”文件夹。"));
        co_return;
    }
    // Written before the work below, because automaticOrganizationAllowed() and
    // rescanAfterSettingChange() refuse while it is unset.
    context.preferences.setBool(ControllerPreferences::onboardingCompletedKey, true);
    setLaunchAtLogin(launchAtLogin);
    captureBaseline();
    // Access is checked a second time because taking the baseline may just have revoked it. While
    // paused, just the baseline is taken, and the monitor waits for the user to resume.
    if (!context.state.isPaused() && context.state.hasFolderAccess()) {
        m_pipeline->startRootMonitor();
        runMigrationsAndDelayedDownloads();
    }
    // The run goes on after the welcome window closed; its progress and outcome are reported in
    // the status line.
    if (organizeExisting)
        organizeExistingFilesInBackground(ExistingFileOrganizationScope::topLevel);
    if (onOnboardingCompleted)
        onOnboardingCompleted();
}

// Runs one organising of existing files while m_backgroundRunCount tells how many are under way.
// It does not wait for the stores itself; completeOnboarding has already done that.
QCoro::Task<> QuorvelController::organizeExistingFilesInBackground(ExistingFileOrganizationScope scope)
{
    // Nobody awaits this task. stop() ends it: the run drops out at its next step once access is gone.
    ++m_backgroundRunCount;
    QPointer<QuorvelController> self(this);
    // Catching here makes sure the count is lowered and the signal sent after an interrupted run
    // too.
    try {
        auto organizing = m_existingFiles->organizeExistingFiles(scope);
        co_await std::move(organizing);
    } catch (const std::exception& exception) {
        qWarning("Organising the existing files was interrupted: %s", exception.what());
    }
    if (!self)
        co_return;
    // Lowered before the signal, so a slot that reads the count no longer finds this run in it.
    --m_backgroundRunCount;
    Q_EMIT backgroundRunFinished();
}

bool QuorvelController::isOnboardingCompleted() const
{
    return m_context->preferences.onboardingCompleted();
}

// Merely asks the interface to show its confirmation; no file is moved from here. The callback is
// set from outside and may be empty, which is reported instead of called.
void QuorvelController::requestDeepOrganizationConfirmation()
{
    if (!m_context->state.hasFolderAccess()) {
        setStatusMessage(tr("请先授权“下载”文件夹。"));
        return;
    }
    if (!onRequestDeepOrganizationConfirmation) {
        setStatusMessage(tr("无法显示深度整理确认窗口，请重新启动 Quorvel。"));
        return;
    }
    onRequestDeepOrganizationConfirmation();
}

// The wait lets a caller ask right after construction, before the background opening is over.
// Pausing does not prevent this run at this level, as it is requested by hand.
QCoro::Task<> QuorvelController::organizeExistingFiles(ExistingFileOrganizationScope scope)
{
    QPointer<QuorvelController> self(this);
    co_await waitForStores();
    if (!self)
        co_return;
    co_await m_existingFiles->organizeExistingFiles(scope);
}

QCoro::Task<std::expected<ExistingFilesMovePlan, QString>>
QuorvelController::planExistingFiles(ExistingFileOrganizationScope scope)
{
    QPointer<QuorvelController> self(this);
    co_await waitForStores();
    // The awaiting caller still needs a result after the controller is gone, so it gets an error
    // in place of a plan.
    if (!self)
        co_return std::unexpected(ExistingFilesOrganizer::folderRequiredMessage());
    co_return co_await m_existingFiles->planExistingFiles(scope);
}

// Like the two methods below, this is no coroutine itself: it wraps the request in a function and
// returns the task that runs it. The arguments are captured by value because they are used only
// after the wait for the stores.
QCoro::Task<FilingUndoOutcome> QuorvelController::undo(QUuid recordID, bool dryRun)
{
    return undoOnceStoresOpen([recordID, dryRun](FilingUndo& undo) { return undo.undo(recordID, dryRun); });
}

QCoro::Task<FilingUndoOutcome> QuorvelController::undoBatch(QUuid batchID, bool dryRun)
{
    return undoOnceStoresOpen([batchID, dryRun](FilingUndo& undo) { return undo.undoBatch(batchID, dryRun); });
}

QCoro::Task<FilingUndoOutcome> QuorvelController::undoLatest(bool wholeBatch, bool dryRun)
{
    return undoOnceStoresOpen([wholeBatch, dryRun](FilingUndo& undo) { return undo.undoLast(wholeBatch, dryRun); });
}

// The shared way into FilingUndo. The function is taken by value so that it lives in the
// coroutine's frame; a reference to the caller's temporary would be dead by the time the stores
// are open.
QCoro::Task<FilingUndoOutcome>
QuorvelController::undoOnceStoresOpen(std::function<QCoro::Task<FilingUndoOutcome>(FilingUndo&)> undoing)
{
    QPointer<QuorvelController> self(this);
    co_await waitForStores();
    // A default outcome stands for an undo that never began.
    if (!self)
        co_return FilingUndoOutcome{};
    co_return co_await undoing(*m_filingUndo);
}

QCoro::Task<ItemExplanation> QuorvelController::explainItem(QString path)
{
    co_await waitForStores();
    // Lives in the coroutine's frame and so lasts until the explanation it is asked for below has
    // been awaited.
    ItemExplainer explainer(*m_context, *m_pipeline);
    auto explaining = explainer.explain(std::move(path));
    co_return co_await std::move(explaining);
}

// --- Calendar -------------------------------------------------------------------------------

void QuorvelController::installCalendarObservers()
{
    // Connecting a second time would run the handler twice for one event, so the flag guards it
    // until stop() resets it.
    if (m_calendarObserversInstalled)
        return;
    m_calendarObserversInstalled = true;
    // Clock, time zone, waking and midnight share one handler, because each of them can change
    // which day is today. The controller is given as the receiver, which lets stop() disconnect by
    // it.
    const auto onChange = [this] { handleCalendarChange(); };
    connect(m_calendarMonitor.get(), &SystemCalendarMonitor::clockChanged, this, onChange);
    connect(m_calendarMonitor.get(), &SystemCalendarMonitor::timeZoneChanged, this, onChange);
    connect(m_calendarMonitor.get(), &SystemCalendarMonitor::wokeFromSleep, this, onChange);
    connect(m_midnightAlarm.get(), &RealtimeAlarm::fired, this, onChange);
}

void QuorvelController::scheduleMidnightRefresh()
{
    m_midnightAlarm->cancel();
    // Measured on the injected clock, armed on the real one: an absolute alarm is not late when
    // the machine slept through midnight.
    const QDateTime now = m_context->clock();
    // At 23:59:00 on an ordinary evening the next day is 60,000 ms away, and the margin makes the
    // delay 60,250 ms. At 23:59:59.900 the sum would be 350 ms, so the minimum of 1,000 ms
    // applies.
    const std::chrono::milliseconds delay(
        now.msecsTo(midnightRefreshMoment(now, ControllerContext::calendar().timeZone())));
    m_midnightRefreshDelay = delay;
    if (!m_midnightAlarm->schedule(QDateTime::currentDateTimeUtc().addMSecs(delay.count())))
        qWarning("The midnight refresh could not be scheduled; the day changes at the next wake or clock set.");
}

// Brings everything that depends on the date up to date: today's list at once and even while
// paused, then migration and delayed downloads if running, and last the alarm for the following
// midnight.
QCoro::Task<> QuorvelController::handleCalendarChange()
{
    QPointer<QuorvelController> self(this);
    m_today->refreshTodayFilesNow();
    if (!m_context->state.isPaused()) {
        co_await runMigrationsAndDelayedDownloads();
        if (!self)
            co_return;
    }
    // stop() may have run during the wait above, and arming the alarm again would wake a stopped
    // controller. The delay is worked out anew here because a clock or zone change makes the
    // previous one wrong.
    if (m_hasStarted)
        scheduleMidnightRefresh();
    Q_EMIT calendarChangeHandled();
}

} // namespace quorvel
