/*
 * Declares a settings page that works on a controller and an updater it is given. The make…
 * functions each run once from the constructor and fill the pointers below; connectState(),
 * showState() and showUpdater() then rely on those being set.
 */
#pragma once

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace quorvel {

class AccessibleElement;
class QuorvelController;
class QuorvelUpdater;
class SettingsActionRow;
class SettingsToggleRow;
class StatusMessageRow;
class StowlyIntegrationStatusRow;
class SymbolView;
class ThemedLabel;

// The settings screen of the panel: "通用" (organisation commands, automation switches, the
// folder, help, version and updates) and "扩展功能" (the companion). It keeps no state: every
// switch shows the controller's or the updater's value and changes go through their operations.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // Both objects are kept by reference and used by every later action, so they must outlive the
    // view.
    SettingsView(QuorvelController& controller, QuorvelUpdater& updater, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QWidget* makeNavigationBar();
    [[nodiscard]] QWidget* makeGeneralTab();
    [[nodiscard]] QWidget* makeExtensionsTab();
    [[nodiscard]] QWidget* makeOrganizationSection();
    [[nodiscard]] QWidget* makeAutomationSection();
    [[nodiscard]] QWidget* makeFolderSection();
    [[nodiscard]] QWidget* makeHelpSection();
    [[nodiscard]] QWidget* makeAboutSection();
    // Adds a switch to the section, with a caption under it if the note is not empty.
    [[nodiscard]] SettingsToggleRow* addToggle(QWidget* section, const QString& title, const QString& hint,
                                               const QString& symbol, const QString& note);
    void connectState();
    void showState();
    void showUpdater();
    void updateButtonClicked();
    void tabShown(int index);
    void tintTabIcons();

    QuorvelController& m_controller;
    QuorvelUpdater& m_updater;
    // Null until the constructor creates it; changeEvent() can run before that and tests for it.
    QTabWidget* m_tabs = nullptr;
    // The rows that need folder access, in display order; showState() enables and disables them
    // together.
    QList<SettingsActionRow*> m_organizationRows;
    SettingsToggleRow* m_extractedFolders = nullptr;
    SettingsToggleRow* m_delayedOrganization = nullptr;
    SettingsToggleRow* m_launchAtLogin = nullptr;
    SettingsToggleRow* m_automaticUpdates = nullptr;
    SettingsToggleRow* m_notifications = nullptr;
    SymbolView* m_folderSymbol = nullptr;
    ThemedLabel* m_folderName = nullptr;
    QPushButton* m_folderButton = nullptr;
    ThemedLabel* m_availableVersion = nullptr;
    ThemedLabel* m_updateStatus = nullptr;
    QPushButton* m_updateButton = nullptr;
    StatusMessageRow* m_statusMessage = nullptr;
    StowlyIntegrationStatusRow* m_stowlyStatus = nullptr;
};

} // namespace quorvel
