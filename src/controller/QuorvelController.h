#pragma once

#include "controller/ExistingFileOrganizationScope.h"
#include "controller/ExistingFilesMovePlan.h"
#include "controller/FilingUndoOutcome.h"
#include "controller/ItemExplanation.h"
#include "controller/QuorvelControllerStoreFactory.h"
#include "controller/QuorvelControllerStores.h"
#include "controller/WallClock.h"
#include "core/Actor.h"
#include "core/ArchiveFileOperations.h"
#include "services/LoginItemService.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace quorvel {

class BatchNotificationService;
class CandidatePipeline;
struct CandidatePipelineHooks;
class ControllerState;
class ExistingFilesOrganizer;
class FilingUndo;
class FinderFolderPresenter;
class FolderAuthorization;
struct AuthorizationFailure;
class FolderChooser;
class LibraryQueries;
class ManagedFolderMigration;
struct ManagedFolderMigrationHooks;
class QuorvelNotificationCenter;
class RealtimeAlarm;
class SaveFileChooser;
class SystemCalendarMonitor;
class TodayDownloads;
struct ControllerContext;

// What the controller is built on. Everything but the preferences has a production default.
struct QuorvelControllerDependencies
{
    QSettings* preferences = nullptr; // required; outlives the controller
    WallClock clock = systemWallClock();
    std::optional<QuorvelControllerStores> stores;                 // absent: opened by `storeFactory`
    std::optional<QuorvelControllerStoreFactory> storeFactory;     // absent: the default files
    FolderChooser* folderChooser = nullptr;                        // absent: choosing is not possible (headless)
    SaveFileChooser* saveFileChooser = nullptr;                    // absent: exporting is not possible (headless)
    std::shared_ptr<QuorvelNotificationCenter> notificationCenter; // absent: the desktop's
    std::unique_ptr<LoginItemService> loginItemService;            // absent: the user's autostart entry
    std::function<void(const QString&)> openFolder;                // absent: xdg-open
    std::optional<ArchiveFileOperations> engineOperations;         // absent: the live file system
    std::shared_ptr<FinderFolderPresenter> folderPresenter;        // absent: the desktop's file manager
};

// The one object that owns the running system. A thin facade on the main thread: it holds the
// published state and the entry points of the views, the shell and the control socket, and
// orders the steps that cross concerns; the work lives in one class per concern.
class QuorvelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quorvel::ControllerState* state READ statePointer CONSTANT)

public:
    explicit QuorvelController(QuorvelControllerDependencies dependencies, QObject* parent = nullptr);
    ~QuorvelController() override;

    [[nodiscard]] const ControllerState& state() const;

    // The stores open on a worker thread (an upgrade of a large history takes a while); the state is
    // published and the control socket answered meanwhile. Whatever needs a store waits for them.
    QCoro::Task<> waitForStores();
    [[nodiscard]] bool areStoresOpen() const { return m_storesOpen; }
    [[nodiscard]] static QString upgradingRecordsMessage() { return tr("正在升级本地记录…"); }

    // Lifetime.
    QCoro::Task<> start();
    // Only what answering questions about the folder needs: the records, the authorised folder and
    // the baseline. Nothing is watched, migrated or filed.
    QCoro::Task<> startForInspection();
    void stop();
    [[nodiscard]] bool hasStarted() const { return m_hasStarted; }

    // Pausing. setPaused() sets, never toggles (the command line's pause and resume).
    void togglePaused();
    void setPaused(bool paused);
    void pauseAfterBlockingFailure(const QString& message);
    [[nodiscard]] bool isResumeBlocked() const;

    // Folder authorisation.
    QCoro::Task<> chooseDownloadsFolder();
    // The steps after a folder was chosen, for a folder named on the command line.
    QCoro::Task<> authorizeDownloadsFolder(const QString& folder);
    [[nodiscard]] std::expected<void, AuthorizationFailure> activateSavedFolderAuthorization();
    void restoreFolderAuthorization();
    void revokeFolderAccess(const std::optional<QString>& message, bool clearBookmark);
    void openDownloadsFolder();
    [[nodiscard]] std::optional<QString> downloadsPath() const;

    // Today's folder: created when missing, recorded, and shown in the file manager (on the given
    // display where that is possible). Reports through the status line.
    QCoro::Task<bool> openTodayFolder(std::optional<QString> targetDisplayID);

    // Settings and onboarding.
    void setDelayedOrganizationEnabled(bool enabled);
    void setOrganizeExtractedFoldersEnabled(bool enabled);
    QCoro::Task<> setNotificationsEnabled(bool enabled);
    void setLaunchAtLogin(bool enabled);
    // Returns once onboarding is stored and the shell told; organising the existing files, when
    // asked for, continues in the background.
    QCoro::Task<> completeOnboarding(bool organizeExisting, bool launchAtLogin);
    // Runs of existing files started by onboarding that have not ended yet.
    [[nodiscard]] int backgroundRunCount() const { return m_backgroundRunCount; }
    [[nodiscard]] bool isOnboardingCompleted() const;
    void requestDeepOrganizationConfirmation();
    QCoro::Task<> organizeExistingFiles(ExistingFileOrganizationScope scope);
    // What a run over the scope would move now, and where; changes nothing.
    QCoro::Task<std::expected<ExistingFilesMovePlan, QString>> planExistingFiles(ExistingFileOrganizationScope scope);
    // Taking back one filing, or every filing of a batch (nothing moves in a dry run). Without an id:
    // the latest filing (or the latest batch) not taken back yet.
    QCoro::Task<FilingUndoOutcome> undo(QUuid recordID, bool dryRun = false);
    QCoro::Task<FilingUndoOutcome> undoBatch(QUuid batchID, bool dryRun = false);
    QCoro::Task<FilingUndoOutcome> undoLatest(bool wholeBatch, bool dryRun = false);
    // What would happen to one item of the Downloads folder, and why.
    QCoro::Task<ItemExplanation> explainItem(QString path);

    // Set by the application shell.
    std::function<void()> onOnboardingCompleted;
    std::function<void()> onShowOnboarding;
    std::function<void()> onRequestDeepOrganizationConfirmation;

    // Calendar: the day changes at midnight, when the clock is set, when the time zone changes and
    // when the machine wakes.
    QCoro::Task<> handleCalendarChange();
    void scheduleMidnightRefresh();
    [[nodiscard]] SystemCalendarMonitor& calendarMonitor() { return *m_calendarMonitor; }
    [[nodiscard]] RealtimeAlarm& midnightAlarm() { return *m_midnightAlarm; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> midnightRefreshDelay() const
    {
        return m_midnightRefreshDelay;
    }

    // The concerns, for the shell and for tests.
    [[nodiscard]] CandidatePipeline& pipeline() { return *m_pipeline; }
    [[nodiscard]] ManagedFolderMigration& migration() { return *m_migration; }
    [[nodiscard]] ControllerContext& context() { return *m_context; }
    [[nodiscard]] TodayDownloads& today() { return *m_today; }
    [[nodiscard]] LibraryQueries& library() { return *m_library; }

Q_SIGNALS:
    // The stores were opened (or failed to open, which the state reports).
    void storesOpened();
    // A calendar change was handled (today refreshed, migrations run, midnight rescheduled).
    void calendarChangeHandled();
    // The work an authorisation starts in the folder (index, migrations, delayed downloads) ended.
    void folderWorkFinished();
    // A run of existing files started in the background ended.
    void backgroundRunFinished();

private:
    // Undo needs the history: each form waits for the stores, then asks the undo.
    QCoro::Task<FilingUndoOutcome>
    undoOnceStoresOpen(std::function<QCoro::Task<FilingUndoOutcome>(FilingUndo&)> undoing);
    [[nodiscard]] ControllerState* statePointer() const;
    struct OpenedStores;
    void adoptInjectedStores(QuorvelControllerStores stores);
    QCoro::Task<> openStoresInBackground(QuorvelControllerStoreFactory factory);
    void adoptOpenedStores(OpenedStores& opened);
    QCoro::Task<> loadHistoryAtStart();
    QCoro::Task<> checkNotificationPermission();
    void readLoginItemAtStart();
    void installCalendarObservers();
    void captureBaseline();
    [[nodiscard]] bool automaticOrganizationAllowed() const;
    QCoro::Task<> runMigrationsAndDelayedDownloads();
    QCoro::Task<> startFolderWork();
    QCoro::Task<> rescanAfterSettingChange();
    QCoro::Task<> organizeExistingFilesInBackground(ExistingFileOrganizationScope scope);
    void setStatusMessage(const QString& message);
    [[nodiscard]] ManagedFolderMigrationHooks migrationHooks();
    [[nodiscard]] CandidatePipelineHooks pipelineHooks();
    void connectTreeChangesToPipeline();

    std::unique_ptr<ControllerContext> m_context;
    std::unique_ptr<BatchNotificationService> m_notificationService;
    std::shared_ptr<QuorvelNotificationCenter> m_notificationCenter;
    std::unique_ptr<LoginItemService> m_loginItemService;
    std::function<void(const QString&)> m_openFolder;

    // Declared after the context: destroyed first, so every monitor goes before the hub.
    std::unique_ptr<FolderAuthorization> m_authorization;
    std::unique_ptr<CandidatePipeline> m_pipeline;
    std::unique_ptr<ManagedFolderMigration> m_migration;
    std::unique_ptr<TodayDownloads> m_today;
    std::unique_ptr<LibraryQueries> m_library;
    std::unique_ptr<ExistingFilesOrganizer> m_existingFiles;
    std::unique_ptr<FilingUndo> m_filingUndo;
    std::unique_ptr<SystemCalendarMonitor> m_calendarMonitor;
    std::unique_ptr<RealtimeAlarm> m_midnightAlarm;
    // Present while the stores open. Its end waits for an open still running, so the controller's
    // end never cuts an upgrade off half-way (a step cut off by the process's end is rolled back).
    std::unique_ptr<Actor<QuorvelControllerStoreFactory>> m_storeOpener;

    std::optional<std::chrono::milliseconds> m_midnightRefreshDelay;
    bool m_hasStarted = false;
    bool m_storesOpen = false;
    bool m_storesUpgrading = false;
    bool m_calendarObserversInstalled = false;
    bool m_blockingFailureRequiresRestart = false;
    int m_backgroundRunCount = 0;
    QString m_blockingFailureMessage;
};

} // namespace quorvel
