#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class MenuBarView;
class QuorvelController;
class QuorvelUpdater;
class RecentActivityView;
class SettingsView;

// The content of the tray panel: settings, the activity browser or the main panel, as the
// controller's flags choose.
class PanelView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 380;

    PanelView(QuorvelController& controller, QuorvelUpdater& updater, QWidget* parent = nullptr);

    [[nodiscard]] MenuBarView* menuBarView() const { return m_menuBar; }
    [[nodiscard]] SettingsView* settingsView() const { return m_settings; }
    // Made each time the browser opens and dropped when it closes; null while closed.
    [[nodiscard]] RecentActivityView* recentActivityView() const;
    // The screen shown now.
    [[nodiscard]] QWidget* currentScreen() const;

    // Quit was chosen: the controller has been stopped; the shell ends the application.
    Q_SIGNAL void quitRequested();

private:
    void showScreen();
    // The browser exists exactly while the controller shows it.
    void followRecentActivity();

    QuorvelController& m_controller;
    QuorvelUpdater& m_updater;
    QVBoxLayout* m_screens;
    MenuBarView* m_menuBar;
    SettingsView* m_settings;
    QPointer<RecentActivityView> m_recentActivity;
};

} // namespace quorvel
