#pragma once

#include "app/DeepOrganizationAlert.h"
#include "app/FileDialogFolderChooser.h"
#include "app/FileDialogSaveFileChooser.h"
#include "app/InstanceSession.h"
#include "app/OnboardingWindow.h"
#include "app/RuntimeFolder.h"
#include "services/QuorvelExternalAction.h"
#include "services/QuorvelUpdater.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>

class QMenu;

namespace quorvel {

class PanelWindow;
class QuorvelController;
class TrayStatusIcon;

// The desktop application: the user's one running instance (lock, control socket and controller
// shared with the headless run) with a tray icon, the popup panel, the welcome window and the
// deep-organisation warning. Actions from URLs wait until the controller's start has finished.
class QuorvelApp : public QObject
{
    Q_OBJECT

public:
    // Builds the controller once this process is the instance, over the desktop's choosers (which
    // outlive it).
    using ControllerFactory =
        std::function<std::unique_ptr<QuorvelController>(FolderChooser& folders, SaveFileChooser& saveFiles)>;

    struct Options
    {
        // The panel as an ordinary window instead of a popup at the tray icon.
        bool windowed = false;
        // Whether the desktop shows tray icons; a window takes the panel's place without one.
        bool trayAvailable = true;
    };

    QuorvelApp(RuntimeFolder folder, ControllerFactory makeController, Options options, QObject* parent = nullptr);
    ~QuorvelApp() override;

    // The launch: claims the instance, shows the tray icon at once and starts the controller;
    // pending actions and, at a first run, the welcome window follow once the start has finished.
    // The error says why this process cannot be the instance.
    [[nodiscard]] std::expected<void, QString> start();
    // The desktop opened quorvel:// URLs; those that are not actions are dropped.
    void openUrls(const QList<QUrl>& urls);
    void receiveExternalActions(const QList<QuorvelExternalAction>& actions);
    void presentOnboarding(bool requiresCompletion);
    void presentDeepOrganizationConfirmation();
    // The application became active again: the companion may have been installed meanwhile.
    void applicationDidBecomeActive();
    // Stops the controller and closes the socket; the application is ending.
    void stop();

    [[nodiscard]] bool hasCompletedStartup() const { return m_hasCompletedStartup; }
    [[nodiscard]] const QSet<QuorvelExternalAction>& pendingExternalActions() const { return m_pendingExternalActions; }
    [[nodiscard]] bool isShowingDeepOrganizationConfirmation() const { return m_isShowingDeepOrganizationConfirmation; }
    // Only after a successful start.
    [[nodiscard]] QuorvelController& controller() const { return *m_controller; }
    // Only after a successful start.
    [[nodiscard]] QuorvelUpdater& updater() { return *m_updater; }
    [[nodiscard]] OnboardingWindow* onboardingWindow() const { return m_onboardingWindow; }
    [[nodiscard]] TrayStatusIcon* statusIcon() const { return m_statusIcon.get(); }
    [[nodiscard]] PanelWindow* panelWindow() const { return m_panelWindow.get(); }
    // Shows the panel at the tray icon (or the cursor), or hides it when shown.
    void togglePanel();

Q_SIGNALS:
    // The controller's start has finished and the actions waiting for it were performed.
    void startupCompleted();

private:
    void installControllerCallbacks();
    void startUpdater();
    void showStatusItem();
    void completeStartup();
    void handlePendingExternalActions();
    void perform(const QuorvelExternalAction& action);
    void onboardingCompleted();
    void deepOrganizationAnswered(DeepOrganizationAlert* alert);
    void quit();

    ControllerFactory m_makeController;
    Options m_options;
    FileDialogFolderChooser m_folderChooser;
    FileDialogSaveFileChooser m_saveFileChooser;
    // Made at the start, on the controller's preferences.
    std::unique_ptr<QuorvelUpdater> m_updater;
    // The controller lives in the session; everything below that shows it goes first.
    InstanceSession m_session;
    QuorvelController* m_controller = nullptr;
    std::unique_ptr<TrayStatusIcon> m_statusIcon;
    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<PanelWindow> m_panelWindow;
    QPointer<OnboardingWindow> m_onboardingWindow;
    QPointer<DeepOrganizationAlert> m_deepOrganizationAlert;

    bool m_isShowingDeepOrganizationConfirmation = false;
    bool m_hasCompletedStartup = false;
    QSet<QuorvelExternalAction> m_pendingExternalActions;
};

} // namespace quorvel
