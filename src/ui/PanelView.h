#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class MenuBarView;
class QuorvelController;
class QuorvelUpdater;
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
    // The screen shown now.
    [[nodiscard]] QWidget* currentScreen() const;

    // Quit was chosen: the controller has been stopped; the shell ends the application.
    Q_SIGNAL void quitRequested();

private:
    void showScreen();

    QuorvelController& m_controller;
    QuorvelUpdater& m_updater;
    QVBoxLayout* m_screens;
    MenuBarView* m_menuBar;
    SettingsView* m_settings;
};

} // namespace quorvel
