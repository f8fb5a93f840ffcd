/*
 * Builds a controller whose files, preferences and dialogs all stay inside a temporary home. The
 * constructor lays out that home and points the process's environment variables at it;
 * makeController then combines stores, fixed choosers and a recording notification centre into the
 * controller's dependencies. The controller receives the settings and the choosers as plain
 * pointers, so the environment must outlive it. The free functions at the end ask the controller's
 * own stores and block until they answer.
 */
#include "ControllerTestEnvironment.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/DownloadsIndexReconciler.h"
#include "controller/LibraryQueries.h"
#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"
#include "services/FreedesktopFileManager.h"
#include "services/LoginItemService.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "support/TaskRunner.h"

using namespace std::chrono_literals;

namespace quorvel::test {

ControllerTestEnvironment::ControllerTestEnvironment()
{
    // These variables belong to the whole process, so the environment built last decides the home
    // for everything that reads them.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tree.path(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tree.path(QStringLiteral("data"))));
    m_tree.makeDirectory(QStringLiteral("config"));
    m_tree.makeDirectory(QStringLiteral("data"));
    m_tree.makeDirectory(QStringLiteral("Downloads"));
    setUserDownloadsFolder(downloads());
    m_settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
}

void ControllerTestEnvironment::setUserDownloadsFolder(const QString& path)
{
    // The path is written between quotes without escaping, so it should be absolute and hold no
    // quote, dollar sign or backslash.
    m_tree.writeFile(QStringLiteral("config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(path) + "\"\n");
}

// Each store is opened on its own, and one that cannot be opened is left null instead of failing
// the call. The file names are fixed, so a second controller from the same environment finds what
// the first one saved.
QuorvelControllerStores ControllerTestEnvironment::openStores()
{
    QuorvelControllerStores stores;
    const QString folder = m_tree.path(QStringLiteral("stores"));
    QDir().mkpath(folder);
    if (auto metadata = LocalMetadataStore::open(folder + QStringLiteral("/metadata.json")))
        stores.metadataStore = std::make_unique<LocalMetadataStore>(std::move(*metadata));
    if (auto history = HistoryStore::open(folder + QStringLiteral("/history.sqlite")))
        stores.historyStore = std::make_unique<HistoryStore>(std::move(*history));
    if (auto index = DownloadsIndexStore::open(folder + QStringLiteral("/index.sqlite")))
        stores.downloadsIndexStore = std::make_unique<DownloadsIndexStore>(std::move(*index));
    return stores;
}

std::unique_ptr<QuorvelController> ControllerTestEnvironment::makeController(bool injectStores)
{
    QuorvelControllerDependencies dependencies;
    dependencies.preferences = m_settings.get();
    // Either finished stores or the means to open them is passed, so a test of store opening calls
    // makeController(false) and may set storeFactory first.
    if (injectStores)
        dependencies.stores = openStores();
    else
        dependencies.storeFactory = storeFactory;
    dependencies.folderChooser = &chooser;
    dependencies.saveFileChooser = &saveChooser;
    if (clock)
        dependencies.clock = *clock;
    // Shared with the environment, so a test can read the requests the controller has posted.
    dependencies.notificationCenter = notifications;
    dependencies.loginItemService =
        std::make_unique<LoginItemService>(m_tree.path(QStringLiteral("config/autostart/com.tessmark.Quorvel.desktop")),
                                           QStringLiteral("/usr/bin/quorvel"));
    dependencies.openFolder = [](const QString&) {};
    dependencies.folderPresenter =
        folderPresenter ? folderPresenter
                        : std::make_shared<FinderFolderPresenter>(
                              std::make_shared<FreedesktopFileManager>(QStringLiteral("unix:path=/nonexistent/bus")),
                              [](QString) -> QCoro::Task<bool> { co_return true; });
    return std::make_unique<QuorvelController>(std::move(dependencies));
}

bool ControllerTestEnvironment::authorizeWithScansLeftToTheTest(QuorvelController& controller)
{
    // An hour is far longer than a test runs, so neither wait can end by itself. This and the
    // disconnections come before the folder is chosen, since choosing it starts work that could
    // lead to a scan.
    controller.pipeline().setTiming({1h, 1h, false});
    // With no signal or slot named, every connection from the reconciler to the pipeline goes. The
    // next call removes just one signal towards the controller and leaves its other connections
    // working.
    QObject::disconnect(&controller.library().reconciler(), nullptr, &controller.pipeline(), nullptr);
    QObject::disconnect(&controller.library().reconciler(), &DownloadsIndexReconciler::treeChangesReconciled,
                        &controller, nullptr);
    chooser.answer = downloads();
    // The spy has to exist before the folder is chosen, or a signal sent while the task runs would
    // be missed.
    QSignalSpy folderWork(&controller, &QuorvelController::folderWorkFinished);
    return runVoidTask(controller.chooseDownloadsFolder()) && controller.state().hasFolderAccess() &&
           QTest::qWaitFor([&folderWork] { return folderWork.count() > 0; });
}

// Returns at most the first 100 records. A failed read gives an empty list, which looks the same
// as an empty history.
QList<OperationRecord> historyOf(QuorvelController& controller)
{
    auto reading = controller.context().historyStore->read(
        [](HistoryStore& store) { return store.page(HistoryFilter{}, std::nullopt, 100); });
    reading.waitForFinished();
    const auto page = reading.result();
    return page ? page->records : QList<OperationRecord>{};
}

QList<ManagedDayFolder> managedFoldersOf(QuorvelController& controller)
{
    auto loading =
        controller.context().metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    loading.waitForFinished();
    return loading.result();
}

bool saveManagedFolder(QuorvelController& controller, const ManagedDayFolder& folder)
{
    // The folder is captured by value, so the write works on its own copy. The result is true only
    // if the upsert succeeded.
    auto saving = controller.context().metadataStore->write(
        [folder](LocalMetadataStore& store) { return store.upsertManagedFolder(folder).has_value(); });
    saving.waitForFinished();
    return saving.result();
}

} // namespace quorvel::test
