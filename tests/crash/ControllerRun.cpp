/*
 * Runs a real controller once over a seed's home folder and reports whether that run changed
 * anything. The metadata writer and the archive file operations go through one injector, which
 * counts steps and can end the process at a chosen one. A digest taken before the controller
 * exists is compared with one taken after the last migration pass, so the order of these stages
 * decides the outcome. A filing seed files its waiting downloads first and then goes through the
 * same migration passes.
 */
#include "ControllerRun.h"

#include "CrashScenario.h"
#include "FaultInjector.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/ManagedFolderMigration.h"
#include "controller/QuorvelController.h"
#include "records/HistoryStore.h"
#include "services/LoginItemService.h"
#include "support/FakeNotificationCenter.h"
#include "support/TaskRunner.h"

#include <QSettings>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace quorvel::crash {

ControllerRun::Outcome ControllerRun::run(const QString& workFolder, quint64 seed, qint64 killAtStep, qint64* steps,
                                          QString* blockingMessage)
{
    const CrashScenario scenario(workFolder, seed);
    // Qt's standard paths read these variables, so they must be set before the controller is
    // built. With them, the user-dirs.dirs written by generate() is the one found, not the real
    // user's.
    qputenv("HOME", QFile::encodeName(scenario.home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scenario.home() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scenario.home() + QStringLiteral("/data")));

    FaultInjector injector(killAtStep);
    auto metadata = LocalMetadataStore::open(scenario.metadataPath());
    auto history = HistoryStore::open(scenario.historyPath());
    if (!metadata || !history)
        return Outcome::failed;
    metadata->setFileWriter(injector.wrap(LocalMetadataStore::FileWriter(&DurableFile::write)));

    QSettings settings(scenario.settingsPath(), QSettings::IniFormat);
    QuorvelControllerDependencies dependencies;
    dependencies.preferences = &settings;
    dependencies.stores = QuorvelControllerStores{std::make_unique<LocalMetadataStore>(std::move(*metadata)),
                                                  std::make_unique<HistoryStore>(std::move(*history)), nullptr};
    dependencies.notificationCenter = std::make_shared<test::FakeNotificationCenter>();
    dependencies.loginItemService = std::make_unique<LoginItemService>(
        scenario.home() + QStringLiteral("/config/autostart/com.tessmark.Quorvel.desktop"),
        QStringLiteral("/usr/bin/quorvel"));
    dependencies.openFolder = [](const QString&) {};
    // Noon of the scenario's day, frozen: generate() worked out the expected folders for that day,
    // so the real date must not reach the routing.
    const QDateTime now = scenario.today().date().startOfDay().addSecs(12 * 3600);
    dependencies.clock = [now] { return now; };
    dependencies.engineOperations = injector.wrap(ArchiveFileOperations::live());

    const QByteArray before = scenario.digest();
    Outcome outcome = Outcome::failed;
    {
        QuorvelController controller(std::move(dependencies));
        // A pause seen this early was persisted by a former process. Returning here leaves steps
        // unwritten.
        if (controller.state().isPaused())
            return Outcome::blocked;
        CandidatePipeline& pipeline = controller.pipeline();
        pipeline.setTiming({std::chrono::milliseconds(1), std::chrono::milliseconds(20)});
        // Every reading of the uptime is ten seconds later: quiet intervals pass without waiting.
        auto uptime = std::make_shared<std::atomic<qint64>>(0);
        controller.context().uptime = [uptime] { return Uptime(std::chrono::seconds(*uptime += 10)); };
        // When access is not granted, the block is skipped and outcome keeps its initial value,
        // failed.
        if (test::runVoidTask(controller.authorizeDownloadsFolder(scenario.downloads()), 30s) &&
            controller.state().hasFolderAccess()) {
            if (scenario.isFilingSeed() && !controller.state().isPaused()) {
                // The files were there before this process: as new downloads, not a baseline.
                pipeline.clearBaseline();
                static_cast<void>(test::runVoidTask(pipeline.scanAndProcessCandidates(true), 60s));
                // An empty queue is not enough, as a running scan may still add to it. A pause
                // also ends the wait, because candidates may then stay pending.
                static_cast<void>(QTest::qWaitFor(
                    [&] {
                        return controller.state().isPaused() ||
                               (pipeline.pendingCount() == 0 && !pipeline.isScanInProgress());
                    },
                    60000));
            }
            ManagedFolderMigration& migration = controller.migration();
            QSignalSpy passes(&migration, &ManagedFolderMigration::passFinished);
            static_cast<void>(test::runVoidTask(migration.migrateManagedFolders(), 60s));
            // Follow-up passes start on a later turn of the event loop.
            for (qsizetype seen = -1; seen != passes.count();) {
                seen = passes.count();
                QTest::qWait(5);
                static_cast<void>(QTest::qWaitFor([&] { return !migration.isMigrationInProgress(); }, 60000));
            }
            if (controller.state().isPaused() && blockingMessage)
                *blockingMessage = controller.state().statusMessage();
            // A pause outranks a changed digest: a run that moved files and then paused reports
            // blocked.
            outcome = controller.state().isPaused() ? Outcome::blocked
                      : scenario.digest() != before ? Outcome::changed
                                                    : Outcome::settled;
        }
    }
    if (steps)
        *steps = injector.steps();
    return outcome;
}

} // namespace quorvel::crash
