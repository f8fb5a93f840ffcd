#pragma once

#include "controller/TodayFileItem.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AccessibleElement;
class BoundedScrollArea;
class Divider;
class MenuActionRow;
class QuorvelController;
class QuorvelUpdater;
class StatusMessageRow;
class SymbolButton;
class SymbolView;
class ThemedLabel;

// The main panel: organisation state, the authorisation warning, the status line, today's
// downloads, the entry to the activity browser and the footer. It changes nothing itself except
// through the controller's operations.
class MenuBarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int todayListMaximumHeight = 240;

    // With an updater, a found update is offered under the status block; it must outlive the view.
    MenuBarView(QuorvelController& controller, int panelWidth, QWidget* parent = nullptr,
                QuorvelUpdater* updater = nullptr);

    // Today's files in the order the list shows them: newest first, ties in the controller's order.
    [[nodiscard]] static QList<TodayFileItem> displayOrder(QList<TodayFileItem> files);

    // What the tray icon is called for accessibility: an available update first, then the pause.
    [[nodiscard]] static QString statusItemAccessibilityLabel(const QString& availableVersion, bool isPaused);

    // The controller has been stopped; the application should end.
    Q_SIGNAL void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QWidget* makeHeader();
    [[nodiscard]] QWidget* makeStatusBlock();
    [[nodiscard]] QWidget* makeTodaySection();
    [[nodiscard]] QWidget* makeFooter();
    void connectState();
    void showState();
    void showTodayFiles();
    void openTodayFolder();
    void openSettings();
    void quit();

    QuorvelController& m_controller;
    SymbolView* m_statusSymbol = nullptr;
    ThemedLabel* m_statusTitle = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QWidget* m_statusBlock = nullptr;
    Divider* m_statusBlockDivider = nullptr;
    QWidget* m_folderWarning = nullptr;
    StatusMessageRow* m_statusMessage = nullptr;
    AccessibleElement* m_todayHeading = nullptr;
    ThemedLabel* m_todayCount = nullptr;
    AccessibleElement* m_todayPlaceholder = nullptr;
    AccessibleElement* m_todayList = nullptr;
    BoundedScrollArea* m_todayScroll = nullptr;
    QVBoxLayout* m_todayRows = nullptr;
    MenuActionRow* m_activityRow = nullptr;
    ThemedLabel* m_folderName = nullptr;
};

} // namespace quorvel
