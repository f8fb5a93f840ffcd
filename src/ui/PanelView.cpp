#include "ui/PanelView.h"

#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"
#include "ui/MenuBarView.h"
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
    // The activity browser is not built yet: while its flag is set the main panel stays.
    connect(&controller.state(), &ControllerState::isShowingSettingsChanged, this, &PanelView::showScreen);
    showScreen();
}

QWidget* PanelView::currentScreen() const
{
    return m_controller.state().isShowingSettings() ? static_cast<QWidget*>(m_settings) : m_menuBar;
}

void PanelView::showScreen()
{
    const bool settings = m_controller.state().isShowingSettings();
    // Hide first, so the main panel's appearance (which refreshes today's list) comes last.
    (settings ? static_cast<QWidget*>(m_menuBar) : m_settings)->hide();
    (settings ? static_cast<QWidget*>(m_settings) : m_menuBar)->show();
}

} // namespace quorvel
