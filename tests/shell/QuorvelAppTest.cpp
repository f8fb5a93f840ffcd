/*
 * Runs the whole desktop application in-process and checks its windows, tray icon, control socket
 * and external actions against a real controller. The fixture keeps settings, records and runtime
 * files in temporary folders; a test may first play an earlier run to get past the welcome, then
 * builds the app and starts it. start() returns before start-up has completed, and the rest
 * happens in the event loop, so tests can look at the state in between and then wait. Teardown
 * stops the app before the folders it uses disappear.
 */
#include "app/QuorvelApp.h"
#include "ControlSocketTestSupport.h"
#include "ControllerTestEnvironment.h"
#include "HeldStoreUpgrade.h"
#include "app/ControlProtocol.h"
#include "app/DeepOrganizationAlert.h"
#include "app/InstanceLock.h"
#include "app/OnboardingWindow.h"
#include "app/PanelWindow.h"
#include "app/TrayStatusIcon.h"
#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"
#include "controller/TodayDownloads.h"
#include "records/HistoryStore.h"
#include "services/FreedesktopFileManager.h"
#include "support/TaskRunner.h"
#include "support/TemporaryTree.h"
#include "ui/PanelView.h"
#include "ui/SymbolIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Limits each wait, in milliseconds; the waits poll and end as soon as their condition holds.
constexpr int generousTimeout = 20000;

// One desktop application over a real controller in a temporary home, with its own runtime folder.
// The file manager is out of reach, so every opened folder lands in `opened`.
class QuorvelAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This is set before any controller is built. The opener reports success, so the presenter
        // treats the folder as opened, and the screen list it gets is empty.
        m_environment.folderPresenter = std::make_shared<FinderFolderPresenter>(
            std::make_shared<FreedesktopFileManager>(u"unix:path=/nonexistent/bus"_s),
            [this](QString path) -> QCoro::Task<bool> {
                opened.append(path);
                co_return true;
            },
            [] { return QList<FinderFolderPresenter::Screen>{}; });
    }

    void TearDown() override
    {
        // Some tests have already stopped the application or ended its run, so stop() has to
        // tolerate a second call.
        if (m_app)
            m_app->stop();
        m_app.reset();
        // Windows closed by the shell are deleted later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A user who authorised the folder and finished the welcome in an earlier run.
    void authorizeInEarlierRun()
    {
        // A controller without an application works on the same environment, so what it stores is
        // found by the application started later. It is stopped before returning, so the two do
        // not run at the same time.
        auto controller = m_environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->start()));
        ASSERT_TRUE(runVoidTask(controller->authorizeDownloadsFolder(m_environment.downloads())));
        ASSERT_TRUE(runVoidTask(controller->completeOnboarding(false, false)));
        ASSERT_TRUE(controller->isOnboardingCompleted());
        controller->stop();
    }

    [[nodiscard]] QuorvelApp::ControllerFactory factory()
    {
        // The choosers are ignored because tests authorise the folder directly on the controller.
        // The counter shows whether an application got as far as building a controller.
        return [this](FolderChooser&, SaveFileChooser&) {
            ++built;
            return m_environment.makeController();
        };
    }

    QuorvelApp& makeApp(QuorvelApp::Options options = {.windowed = false, .trayAvailable = false})
    {
        // The returned reference is valid until the next makeApp() or the teardown, as the fixture
        // owns the application.
        m_app = std::make_unique<QuorvelApp>(m_folder, factory(), options);
        return *m_app;
    }

    // Starts the application and waits until its start-up has completed.
    [[nodiscard]] bool launch(QuorvelApp& app)
    {
        // A failed start is recorded with its message and returned as false, since ASSERT cannot
        // be used in a function with a result. Callers assert on that result to end the test.
        if (auto started = app.start(); !started) {
            ADD_FAILURE() << started.error().toStdString();
            return false;
        }
        return QTest::qWaitFor([&] { return app.hasCompletedStartup(); }, generousTimeout);
    }

    [[nodiscard]] static QList<DeepOrganizationAlert*> visibleAlerts()
    {
        // Searching the top-level widgets finds an alert even if the application has lost track of
        // it. Alerts that are closed but not yet deleted are left out by the visibility check.
        QList<DeepOrganizationAlert*> alerts;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* alert = qobject_cast<DeepOrganizationAlert*>(widget); alert && alert->isVisible())
                alerts.append(alert);
        }
        return alerts;
    }

    [[nodiscard]] static int onboardingWindowCount()
    {
        // Hidden windows count too, unlike in visibleAlerts(), so a second welcome that was
        // created but not shown is noticed.
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<OnboardingWindow*>(widget) != nullptr ? 1 : 0;
        return count;
    }

    ControllerTestEnvironment m_environment;
    QTemporaryDir m_base;
    // Built from m_base, which must therefore be declared before it. The application comes later
    // still, so it is also destroyed before the folders and the environment.
    RuntimeFolder m_folder{m_base.filePath(u"quorvel"_s), m_base.filePath(u"data"_s)};
    std::unique_ptr<QuorvelApp> m_app;
    QStringList opened;
    int built = 0;
};

} // namespace

TEST_F(QuorvelAppTest, urlActionsWaitForTheStartAndEqualOnesRunOnce)
{
    authorizeInEarlierRun();
    QuorvelApp& app = makeApp();
    const QUrl today(u"quorvel://open-today-folder"_s);
    // Three of these four addresses are the same action, differing only in letter case or a
    // trailing slash, and the example.org one is no action at all. The pending set therefore holds
    // one entry.
    app.openUrls({today, QUrl(u"QUORVEL://OPEN-TODAY-FOLDER"_s), QUrl(u"https://example.org/"_s),
                  QUrl(u"quorvel://open-today-folder/"_s)});
    // Equal actions collapse; what is not an action is dropped.
    EXPECT_EQ(app.pendingExternalActions(), QSet{QuorvelExternalAction::openTodayFolder()});

    ASSERT_TRUE(app.start());
    // No event loop has run since start() returned, so start-up cannot have completed yet. The
    // request sent in this gap joins the equal one already waiting, and the set stays at one.
    EXPECT_FALSE(app.hasCompletedStartup());
    app.openUrls({today});
    EXPECT_EQ(app.pendingExternalActions().size(), 1);
    EXPECT_TRUE(opened.isEmpty()); // nothing before the start has finished

    ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasCompletedStartup(); }, generousTimeout));
    EXPECT_TRUE(app.pendingExternalActions().isEmpty());
    // The action leaves the pending set before its folder has necessarily been opened, so the
    // opening gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, generousTimeout));
    // No welcome after a completed one.
    EXPECT_EQ(app.onboardingWindow(), nullptr);

    // Once started, an action runs at once; it is the second opening in all.
    app.openUrls({QUrl(u"quorvel://open-today-folder?display-id=HDMI-1"_s)});
    // The set is empty because the action was carried out straight away and not queued. The query
    // part does not stop the address from being recognised.
    EXPECT_TRUE(app.pendingExternalActions().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() >= 2; }, generousTimeout));
    // The wait above ends at the second opening; this pause gives an unwanted third one time to
    // appear before the exact count is checked.
    QTest::qWait(100);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), opened.at(1));
    EXPECT_TRUE(opened.at(0).startsWith(m_environment.downloads() + u"/Day "_s)) << opened.at(0).toStdString();
}

TEST_F(QuorvelAppTest, theApplicationIsTheInstanceAndServesTheControlSocket)
{
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(launch(app));
    EXPECT_EQ(built, 1);
    // The running application holds the lock, and a second attempt fails even from within the same
    // process.
    EXPECT_FALSE(InstanceLock::acquire(m_folder));

    // The request goes out from another thread because this one has to stay free to run the
    // application's event loop.
    const auto answer = sendFromAnotherThread(m_folder.controlSocketPath(), {{u"command"_s, u"pause"_s}});
    ASSERT_TRUE(answer) << answer.error().description().toStdString();
    EXPECT_TRUE(answer->value(ControlProtocol::okKey).toBool());
    EXPECT_TRUE(app.controller().state().isPaused()); // the socket drives the tray's controller

    // A second application finds the instance taken and builds no controller of its own.
    QuorvelApp second(m_folder, factory(), {.windowed = false, .trayAvailable = false});
    const auto refused = second.start();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(u"already running"_s)) << refused.error().toStdString();
    EXPECT_EQ(built, 1);

    app.stop();
    EXPECT_FALSE(QFile::exists(m_folder.controlSocketPath()));
}

TEST_F(QuorvelAppTest, theFirstRunWelcomeCannotBeClosedUntilOnboardingCompletes)
{
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(launch(app));
    // A QPointer turns null when its object is deleted, which lets the end of this test observe
    // the window's destruction without touching freed memory.
    const QPointer<OnboardingWindow> window = app.onboardingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->requiresCompletion());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"欢迎使用 Quorvel"_s);
    EXPECT_EQ(window->size(), QSize(540, 590));
    EXPECT_EQ(window->minimumSize(), QSize(500, 520));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const QRect available = window->screen()->availableGeometry();
    // manhattanLength() adds the horizontal and vertical distance. One pixel covers the rounding
    // of integer centres; the area without the frame gets two, for instance one off in each
    // direction.
    EXPECT_LE((window->frameGeometry().center() - available.center()).manhattanLength(), 1);
    EXPECT_LE((window->geometry().center() - available.center()).manhattanLength(), 2)
        << window->geometry().x() << "," << window->geometry().y() << " frame " << window->frameGeometry().x() << ","
        << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
        << window->frameGeometry().height() << " avail " << available.width() << "x" << available.height();

    // Whatever asks (the window manager, a shortcut), it stays.
    EXPECT_FALSE(window->close());
    // An event starts out accepted, so finding it not accepted afterwards proves that the window
    // refused it. Sending it directly covers requests that do not come through close().
    QCloseEvent request;
    QApplication::sendEvent(window, &request);
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(window->isVisible());

    // Asked again, from the settings, it is only raised and keeps its style.
    app.controller().onShowOnboarding();
    EXPECT_EQ(app.onboardingWindow(), window);
    EXPECT_TRUE(window->requiresCompletion());
    EXPECT_EQ(onboardingWindowCount(), 1);

    ASSERT_TRUE(runVoidTask(app.controller().authorizeDownloadsFolder(m_environment.downloads())));
    ASSERT_TRUE(runVoidTask(app.controller().completeOnboarding(false, false)));
    // The application lets go of the window at once, but the object is deleted later from the
    // event loop, hence the wait on the QPointer.
    EXPECT_EQ(app.onboardingWindow(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, generousTimeout));
}

TEST_F(QuorvelAppTest, aWelcomeOpenedFromTheSettingsCanBeClosedAndIsKept)
{
    authorizeInEarlierRun();
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(launch(app));
    ASSERT_EQ(app.onboardingWindow(), nullptr);

    app.controller().onShowOnboarding();
    const QPointer<OnboardingWindow> window = app.onboardingWindow();
    ASSERT_NE(window, nullptr);
    // Onboarding was completed in the earlier run, so this window asks for nothing and, unlike the
    // first-run one, has its close and minimise buttons.
    EXPECT_FALSE(window->requiresCompletion());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->isVisible());

    app.controller().onShowOnboarding();
    EXPECT_EQ(app.onboardingWindow(), window);
    EXPECT_EQ(onboardingWindowCount(), 1);

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    // Deferred deletions are carried out now, so a window that had been scheduled for deletion on
    // closing would be gone before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closed, not released: the next request shows the same window again.
    ASSERT_FALSE(window.isNull());
    app.presentOnboarding(false);
    EXPECT_EQ(app.onboardingWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QuorvelAppTest, theDeepOrganisationWarningIsShownOnceAndOnlyItsDestructiveChoiceOrganises)
{
    // The file sits one folder below Downloads, so ordinary organising leaves it alone and its
    // disappearance shows that a deep run took place.
    const QString nested = m_environment.tree().writeFile(u"Downloads/Reports/q3.pdf"_s, "report");
    authorizeInEarlierRun();
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(launch(app));

    app.controller().requestDeepOrganizationConfirmation();
    // The second request comes before the event loop has run, so the two must share one alert.
    // processEvents() further down gives an extra alert its chance to appear before they are
    // counted.
    app.controller().requestDeepOrganizationConfirmation();
    ASSERT_TRUE(QTest::qWaitFor([] { return !visibleAlerts().isEmpty(); }, generousTimeout));
    QCoreApplication::processEvents();
    ASSERT_EQ(visibleAlerts().size(), 1);
    DeepOrganizationAlert* alert = visibleAlerts().constFirst();
    EXPECT_TRUE(app.isShowingDeepOrganizationConfirmation());
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->text(), u"深度整理会改变现有文件夹结构"_s);
    EXPECT_EQ(
        alert->informativeText(),
        u"Quorvel 将移动“下载”目录顶层及下一层文件夹中的文件。原有分类和文件夹结构可能被破坏，且无法自动撤销。确认继续吗？"_s);
    EXPECT_EQ(alert->cancelButton()->text(), u"取消"_s);
    EXPECT_EQ(alert->confirmButton()->text(), u"仍要深度整理"_s);
    // Three checks keep the destructive button away from the Return key: cancel is the default,
    // the other is not, and it has no autoDefault either, because Qt makes an autoDefault button
    // the default one when it gets the focus.
    EXPECT_EQ(alert->defaultButton(), alert->cancelButton());
    EXPECT_EQ(alert->buttonRole(alert->confirmButton()), QMessageBox::DestructiveRole);
    EXPECT_FALSE(alert->confirmButton()->isDefault());
    EXPECT_FALSE(alert->confirmButton()->autoDefault());
    EXPECT_TRUE(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(alert->isModal());

    // Return answers with the default: nothing is organised.
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return visibleAlerts().isEmpty(); }, generousTimeout));
    EXPECT_FALSE(app.isShowingDeepOrganizationConfirmation());
    // Organising runs asynchronously, so a wrongly started run needs a moment before the missing
    // file would give it away.
    QTest::qWait(100);
    EXPECT_TRUE(QFile::exists(nested));

    // Asking again after an answer must bring up a new alert, so the state that merged the first
    // two requests has to be reset by then.
    app.controller().requestDeepOrganizationConfirmation();
    ASSERT_TRUE(QTest::qWaitFor([] { return visibleAlerts().size() == 1; }, generousTimeout));
    visibleAlerts().constFirst()->confirmButton()->click();
    // The flag drops as soon as the button is clicked, while the organising it started may still
    // be under way; the file's removal is waited for separately.
    EXPECT_FALSE(app.isShowingDeepOrganizationConfirmation());
    // Only the deep scope reaches a file inside a top-level folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(nested); }, generousTimeout))
        << app.controller().state().statusMessage().toStdString();
}

TEST_F(QuorvelAppTest, becomingActiveAgainNoticesACompanionInstalledMeanwhile)
{
    const TemporaryTree system;
    // The system-wide data folders point to an empty tree before the application looks for
    // companions, so one installed on the host cannot make the first availability check ready.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.root()));
    authorizeInEarlierRun();
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(launch(app));
    // A reference to the live object, so the check at the end sees the new state without fetching
    // it again.
    const TodayDownloads& today = app.controller().today();
    ASSERT_FALSE(today.stowlyIntegrationAvailability().isReady());

    // The entry goes into the user's own data folder and declares the file import version the
    // integration is recognised by.
    m_environment.tree().writeFile(u"data/applications/com.stowly.app.desktop"_s,
                                   "[Desktop Entry]\nType=Application\nExec=/bin/true %F\n"
                                   "X-StowlyExternalFileImportVersion=1\n");
    // Called directly, without moving the window focus. The result is checked with no wait, so the
    // search for companions has to finish within this call.
    app.applicationDidBecomeActive();
    EXPECT_TRUE(today.stowlyIntegrationAvailability().isReady());
}

TEST_F(QuorvelAppTest, quittingFromThePanelEndsTheRunEvenWhileTheFirstRunWelcomeIsOpen)
{
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(launch(app));
    ASSERT_NE(app.onboardingWindow(), nullptr);
    auto* view = app.panelWindow()->findChild<PanelView*>();
    ASSERT_NE(view, nullptr);

    // The timer fires only once exec() is running. Emitted earlier, the request would come before
    // there is a loop to end, and quitting would have no effect.
    QTimer::singleShot(0, view, [view] { Q_EMIT view->quitRequested(); });
    // Should the quit be refused, the run ends with another code instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    watchdog.start(generousTimeout);
    // Qt 6 asks open windows to close before it quits and gives up if one refuses, as the
    // first-run welcome does. A result of 0 means the application got past that refusal; 7 would
    // come from the watchdog.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Ending the run stopped the controller and closed the socket.
    EXPECT_FALSE(QFile::exists(m_folder.controlSocketPath()));
    EXPECT_FALSE(app.controller().state().hasFolderAccess());
}

TEST_F(QuorvelAppTest, theTrayIconShowsAndStatusIsAnsweredWhileTheRecordsAreUpgraded)
{
    const auto historyPath = HistoryStore::defaultDatabasePath();
    ASSERT_TRUE(historyPath.has_value());
    // The old-format records must be on disk before the application starts, since that is what
    // makes it upgrade them.
    test::writeFirstVersionHistory(*historyPath);
    // Keeps the upgrade from finishing until release() is called, which turns a brief state into
    // one the test can examine at leisure.
    test::HeldUpgrade held(m_environment);
    // The application is built here and not through makeApp() because this factory passes its own
    // argument to makeController().
    m_app = std::make_unique<QuorvelApp>(
        m_folder, [this](FolderChooser&, SaveFileChooser&) { return m_environment.makeController(false); },
        QuorvelApp::Options{.windowed = false, .trayAvailable = false});
    QuorvelApp& app = *m_app;
    ASSERT_TRUE(app.start());

    ASSERT_NE(app.statusIcon(), nullptr);
    EXPECT_FALSE(app.statusIcon()->icon().isNull());
    EXPECT_EQ(app.statusIcon()->toolTip(), u"Quorvel"_s);
    QJsonObject answer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll sends a new request. One that fails becomes an empty object, which does
            // not match the expected message, so polling simply goes on until the socket answers
            // with it.
            const auto status = sendFromAnotherThread(m_folder.controlSocketPath(), {{u"command"_s, u"status"_s}});
            answer = status.value_or(QJsonObject());
            return answer.value(u"statusMessage"_s) == QJsonValue(QuorvelController::upgradingRecordsMessage());
        },
        generousTimeout));
    EXPECT_FALSE(app.hasCompletedStartup());

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasCompletedStartup(); }, generousTimeout));
    // The single record of the old history has to be counted after the upgrade, so the data was
    // carried over and not merely replaced by an empty store.
    EXPECT_EQ(app.controller().state().historyTotalCount(), 1);
}

TEST_F(QuorvelAppTest, theTrayIconSaysWhetherOrganisationIsPausedOrAnUpdateWaits)
{
    authorizeInEarlierRun();
    QuorvelApp& app = makeApp();
    ASSERT_TRUE(app.start());
    // Shown at once, before the controller's start has finished.
    ASSERT_NE(app.statusIcon(), nullptr);
    EXPECT_FALSE(app.hasCompletedStartup());
    EXPECT_FALSE(app.statusIcon()->icon().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasCompletedStartup(); }, generousTimeout));

    struct Row
    {
        bool paused;
        QString availableVersion;
        QString toolTip;
    };
    // A waiting update takes the tool tip over from the pause, while dimming follows the pause
    // alone: the third row names version 0.3.0 on a dimmed icon. The rows run on one application,
    // so each starts from the state the row before left.
    const QList<Row> rows{
        {false, QString(), u"Quorvel"_s},
        {true, QString(), u"Quorvel，已暂停"_s},
        {true, u"0.3.0"_s, u"Quorvel，版本 0.3.0 可更新"_s},
        {false, u"0.3.1"_s, u"Quorvel，版本 0.3.1 可更新"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toolTip.toStdString());
        app.controller().setPaused(row.paused);
        // In the first two rows no update has been recorded, so skipping with nothing to skip must
        // leave the text without a version.
        if (row.availableVersion.isEmpty())
            app.updater().userMadeChoice(UpdateChoice::skip);
        else
            app.updater().recordAvailableUpdate({row.availableVersion, row.availableVersion, {}});
        // No event loop runs between the change and these checks, so the icon has to follow the
        // controller and the updater synchronously.
        EXPECT_EQ(app.statusIcon()->toolTip(), row.toolTip);
        EXPECT_EQ(app.statusIcon()->isImageDimmed(), row.paused);
        // The accessible label has to carry the same words as the tool tip, so screen readers
        // announce the same state.
        EXPECT_EQ(TrayStatusIcon::accessibilityLabel(row.paused, row.availableVersion), row.toolTip);
    }
}

TEST(TrayStatusIcon, thePausedImageIsTheSameDrawingAtFiftyFivePercentOpacity)
{
    const QImage running = TrayStatusIcon::statusImage(false).pixmap(32, 32).toImage();
    const QImage paused = TrayStatusIcon::statusImage(true).pixmap(32, 32).toImage();
    ASSERT_FALSE(running.isNull());
    // Equal sizes are required because the loops below read both images with the same coordinates.
    ASSERT_EQ(running.size(), paused.size());
    int opaquePixels = 0;
    for (int y = 0; y < running.height(); ++y) {
        for (int x = 0; x < running.width(); ++x) {
            const int alpha = qAlpha(running.pixel(x, y));
            const int dimmed = qAlpha(paused.pixel(x, y));
            // The tolerance absorbs rounding of alpha values: at an opacity of 0.55 a full 255
            // gives 140.25, so anything from 139 to 142 passes.
            EXPECT_NEAR(dimmed, alpha * SymbolIcons::pausedOpacity, 2.0) << x << ',' << y;
            // Counts the fully opaque pixels of the running image. More than 512 of the 1024 are
            // required at the end, since two blank images would pass the comparison above.
            opaquePixels += alpha == 255 ? 1 : 0;
        }
    }
    // The image is drawn, not an empty square.
    EXPECT_GT(opaquePixels, 32 * 32 / 2);
}
