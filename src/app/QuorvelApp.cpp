/*
 * Connects the session, the controller, the updater, the tray icon and the windows, and carries
 * events between them. start() opens the session, which has to create the controller, then builds
 * what depends on it and finally starts it. External actions that arrive before startup completes
 * are held back and performed at completion. Most handlers check that the controller exists, and
 * those that start work also check that the session has not stopped.
 */
#include "app/QuorvelApp.h"

#include "app/DeepOrganizationAlert.h"
#include "app/OnboardingWindow.h"
#include "app/PanelWindow.h"
#include "app/QuorvelShellController.h"
#include "app/TrayStatusIcon.h"
#include "controller/ControllerContext.h"
#include "controller/ExistingFileOrganizationScope.h"
#include "controller/QuorvelController.h"
#include "controller/TodayDownloads.h"
#include "services/UpdateFeedAddress.h"
#include "ui/PanelView.h"

#include <QApplication>
#include <QCoroTask>
#include <QCursor>
#include <QMenu>
#include <QSettings>

namespace quorvel {

// The session's factory passes ownership of the controller to the shell controller; m_controller
// only refers to it.
QuorvelApp::QuorvelApp(RuntimeFolder folder, ControllerFactory makeController, Options options, QObject* parent)
    : QObject(parent), m_makeController(std::move(makeController)), m_options(options),
      m_session(std::move(folder), [this]() -> std::unique_ptr<ShellController> {
          auto controller = m_makeController(m_folderChooser, m_saveFileChooser);
          m_controller = controller.get();
          return std::make_unique<QuorvelShellController>(std::move(controller));
      })
{
    connect(&m_session, &InstanceSession::controllerStarted, this, &QuorvelApp::completeStartup);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuorvelApp::stop);
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
    }
}

// The panel and the tray icon were built with references to the updater, so they go before it.
// Clearing the callbacks keeps the controller from calling into this object while the session is
// torn down.
QuorvelApp::~QuorvelApp()
{
    // The windows show the controller, which goes with the session.
    delete m_deepOrganizationAlert.data();
    delete m_onboardingWindow.data();
    m_panelWindow.reset();
    m_statusMenu.reset();
    m_statusIcon.reset();
    m_updater.reset();
    if (m_controller) {
        m_controller->onOnboardingCompleted = nullptr;
        m_controller->onShowOnboarding = nullptr;
        m_controller->onRequestDeepOrganizationConfirmation = nullptr;
    }
}

// The order matters: the callbacks and the updater need the controller, the panel and icon need
// the updater, and the controller starts only when all of them are in place. If opening fails,
// none of this is built.
std::expected<void, QString> QuorvelApp::start()
{
    if (auto opened = m_session.open(); !opened)
        return opened;
    installControllerCallbacks();
    startUpdater();
    showStatusItem();
    m_session.startController();
    return {};
}

void QuorvelApp::installControllerCallbacks()
{
    // The callbacks are stored in the controller, so they hold guarded pointers and do nothing
    // once either side is gone.
    const QPointer<QuorvelApp> app(this);
    const QPointer<QuorvelController> controller(m_controller);
    m_controller->onOnboardingCompleted = [app, controller] {
        if (app && controller)
            app->onboardingCompleted();
    };
    m_controller->onShowOnboarding = [app, controller] {
        if (app && controller)
            app->presentOnboarding(false);
    };
    m_controller->onRequestDeepOrganizationConfirmation = [app, controller] {
        if (!app || !controller)
            return;
        // Queued, so the controller's call returns before the alert is built. Both pointers are
        // checked again because either object may go before the event loop gets to it.
        QMetaObject::invokeMethod(
            app,
            [app, controller] {
                if (app && controller)
                    app->presentDeepOrganizationConfirmation();
            },
            Qt::QueuedConnection);
    };
}

void QuorvelApp::startUpdater()
{
    // The updater works on the controller's own settings object, not on a second one.
    QSettings& preferences = m_controller->context().preferences.settings();
    QuorvelUpdaterOptions options;
    options.feedUrl = UpdateFeedAddress::configured(preferences);
    m_updater = std::make_unique<QuorvelUpdater>(true, preferences, QuorvelVersionInfo::current(), std::move(options));
}

void QuorvelApp::showStatusItem()
{
    auto* view = new PanelView(*m_controller, *m_updater);
    connect(view, &PanelView::quitRequested, this, &QuorvelApp::quit);
    const auto presentation =
        PanelWindow::presentationFor(m_options.windowed, m_options.trayAvailable, QGuiApplication::platformName());
    // The window's layout takes over the view as a child, so the view is deleted with the window.
    m_panelWindow = std::make_unique<PanelWindow>(view, presentation);

    m_statusIcon = std::make_unique<TrayStatusIcon>(m_controller->state(), *m_updater);
    connect(m_statusIcon.get(), &TrayStatusIcon::clicked, this, &QuorvelApp::togglePanel);
    m_statusMenu = std::make_unique<QMenu>();
    m_statusMenu->addAction(tr("打开面板"), this, [this] { m_panelWindow->bringToFront(); });
    m_statusMenu->addSeparator();
    m_statusMenu->addAction(tr("退出"), this, &QuorvelApp::quit);
    m_statusIcon->setContextMenu(m_statusMenu.get());
    // The icon and its menu exist even without a tray; the icon is just not shown then.
    if (m_options.trayAvailable)
        m_statusIcon->show();
    // The other styles wait for a click on the tray icon. An ordinary window opens at once, since
    // there may be no icon to click.
    if (presentation == PanelWindow::Presentation::window)
        m_panelWindow->bringToFront();
}

void QuorvelApp::togglePanel()
{
    if (!m_panelWindow)
        return;
    const QRect iconGeometry = m_statusIcon ? m_statusIcon->geometry() : QRect();
    // Many trays do not say where the icon is; the click happened under the cursor.
    const QRect anchor = iconGeometry.isValid() ? iconGeometry : QRect(QCursor::pos(), QSize(1, 1));
    m_panelWindow->toggle(anchor);
}

void QuorvelApp::completeStartup()
{
    // Set first, so that actions arriving from here on are performed directly instead of joining a
    // set that has already been emptied.
    m_hasCompletedStartup = true;
    handlePendingExternalActions();
    if (!m_controller->isOnboardingCompleted())
        presentOnboarding(true);
    Q_EMIT startupCompleted();
}

// URLs that do not describe an action are dropped without a message; the rest keep their order.
void QuorvelApp::openUrls(const QList<QUrl>& urls)
{
    QList<QuorvelExternalAction> actions;
    for (const QUrl& url : urls) {
        if (auto action = QuorvelExternalAction::fromUrl(url))
            actions.append(std::move(*action));
    }
    receiveExternalActions(actions);
}

// Before startup completes, actions gather in a set: equal ones collapse into one and their order
// is lost. Afterwards each is performed as it comes, so two equal actions run twice.
void QuorvelApp::receiveExternalActions(const QList<QuorvelExternalAction>& actions)
{
    if (!m_hasCompletedStartup) {
        for (const QuorvelExternalAction& action : actions)
            m_pendingExternalActions.insert(action);
        return;
    }
    for (const QuorvelExternalAction& action : actions)
        perform(action);
}

void QuorvelApp::handlePendingExternalActions()
{
    // The set is emptied before the first action runs, so none can be performed a second time from
    // it.
    const QSet<QuorvelExternalAction> pending = std::exchange(m_pendingExternalActions, {});
    for (const QuorvelExternalAction& action : pending)
        perform(action);
}

void QuorvelApp::perform(const QuorvelExternalAction& action)
{
    if (!m_controller || m_session.isStopped())
        return;
    // The controller reports the outcome, refusals included, on its status line.
    QCoro::connect(m_controller->openTodayFolder(action.targetDisplayID()), this, [](bool) {});
}

// An existing window is reused with the style it was created with. A request from the settings
// during the first run therefore does not make the mandatory window closable.
void QuorvelApp::presentOnboarding(bool requiresCompletion)
{
    if (!m_controller)
        return;
    if (!m_onboardingWindow)
        m_onboardingWindow = new OnboardingWindow(*m_controller, requiresCompletion);
    m_onboardingWindow->bringToFront();
}

void QuorvelApp::onboardingCompleted()
{
    if (!m_onboardingWindow)
        return;
    OnboardingWindow* window = m_onboardingWindow;
    // Cleared first, so that a later request builds a new window instead of reusing the one being
    // closed. Deletion waits for the event loop, as this call may come from within that window.
    m_onboardingWindow = nullptr;
    window->finish();
    window->deleteLater();
}

void QuorvelApp::presentDeepOrganizationConfirmation()
{
    // One alert at a time: further requests are ignored until the open one is answered.
    if (m_isShowingDeepOrganizationConfirmation || !m_controller)
        return;
    m_isShowingDeepOrganizationConfirmation = true;
    auto* alert = new DeepOrganizationAlert;
    m_deepOrganizationAlert = alert;
    // show() returns at once, so the answer arrives through this signal, whichever way the alert
    // is closed.
    connect(alert, &QMessageBox::finished, this, [this, alert] { deepOrganizationAnswered(alert); });
    alert->show();
    alert->raise();
    alert->activateWindow();
}

void QuorvelApp::deepOrganizationAnswered(DeepOrganizationAlert* alert)
{
    // The answer is read first, and the flag is reset for a refusal too, so the question can be
    // asked again.
    const bool confirmed = alert->isConfirmed();
    alert->deleteLater();
    m_isShowingDeepOrganizationConfirmation = false;
    // The session may have stopped while the alert was open; a confirmation then starts nothing.
    if (confirmed && m_controller && !m_session.isStopped()) {
        QCoro::connect(m_controller->organizeExistingFiles(ExistingFileOrganizationScope::includingImmediateSubfolders),
                       this, [] {});
    }
}

void QuorvelApp::applicationDidBecomeActive()
{
    if (m_controller && !m_session.isStopped())
        m_controller->today().refreshStowlyIntegrationStatus();
}

// Runs twice on the quit() path, once directly and once through aboutToQuit, so stopping the
// session must tolerate repetition.
void QuorvelApp::stop()
{
    m_session.stop();
}

void QuorvelApp::quit()
{
    // The session is stopped before the event loop is told to exit.
    stop();
    // Not quit(): that first asks every window to close, and the first-run welcome refuses.
    QCoreApplication::exit(0);
}

} // namespace quorvel
