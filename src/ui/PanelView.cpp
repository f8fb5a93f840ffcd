/*
 * Switches the tray panel between screens that share one layout, with one visible at a time. The
 * controller's state decides: a change of either flag arrives as a signal, followRecentActivity()
 * creates or drops the browser, and showScreen() shows what currentScreen() picks.
 */
#include "ui/PanelView.h"

#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"
#include "ui/MenuBarView.h"
#include "ui/RecentActivityView.h"
#include "ui/SettingsView.h"

#include <QVBoxLayout>

namespace quorvel {

PanelView::PanelView(QuorvelController& controller, QuorvelUpdater& updater, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_updater(updater), m_screens(new QVBoxLayout(this)),
      m_menuBar(new MenuBarView(controller, panelWidth, this, &updater)),
      m_settings(new SettingsView(controller, updater, this))
{
    setObjectName(QStringLiteral("panelView"));
    m_screens->setContentsMargins(0, 0, 0, 0);
    m_screens->setSpacing(0);
    // Only the screen shown takes part in the layout, so the panel sizes to it.
    m_screens->setSizeConstraint(QLayout::SetFixedSize);
    m_screens->addWidget(m_menuBar);
    m_screens->addWidget(m_settings);
    connect(m_menuBar, &MenuBarView::quitRequested, this, &PanelView::quitRequested);
    connect(&controller.state(), &ControllerState::isShowingSettingsChanged, this, &PanelView::showScreen);
    connect(&controller.state(), &ControllerState::isShowingRecentActivityChanged, this,
            &PanelView::followRecentActivity);
    // Signals tell only of later changes, so the first screen is chosen here.
    followRecentActivity();
}

RecentActivityView* PanelView::recentActivityView() const
{
    return m_recentActivity;
}

QWidget* PanelView::currentScreen() const
{
    // Settings win when both flags are set; the browser then stays alive but hidden.
    if (m_controller.state().isShowingSettings())
        return m_settings;
    if (m_recentActivity)
        return m_recentActivity;
    return m_menuBar;
}

void PanelView::followRecentActivity()
{
    const bool showing = m_controller.state().isShowingRecentActivity();
    if (showing && !m_recentActivity) {
        m_recentActivity = new RecentActivityView(m_controller, this);
        // A layout shows a new child of a visible parent unless it was explicitly hidden, which
        // would bring the browser up even behind settings.
        m_recentActivity->hide();
        m_screens->addWidget(m_recentActivity);
    } else if (!showing && m_recentActivity) {
        m_recentActivity->hide();
        // Deletion waits for the event loop, so a browser whose own handler led here is not
        // destroyed under it. Clearing the pointer below keeps showScreen() from picking it.
        m_recentActivity->deleteLater();
        m_screens->removeWidget(m_recentActivity);
        m_recentActivity = nullptr;
    }
    showScreen();
}

void PanelView::showScreen()
{
    QWidget* shown = currentScreen();
    // Hide first, so the main panel's appearance (which refreshes today's list) comes last.
    for (QWidget* screen : {static_cast<QWidget*>(m_menuBar), static_cast<QWidget*>(m_settings),
                            static_cast<QWidget*>(m_recentActivity.data())})
        if (screen && screen != shown)
            screen->hide();
    shown->show();
}

} // namespace quorvel
