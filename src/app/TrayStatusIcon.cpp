/*
 * Keeps a system tray icon in step with two sources: the paused flag, which picks the image, and
 * the available version, which shapes the tooltip together with that flag. Both change signals
 * lead to update(), which reads the current values afresh. The constructor calls it once, so image
 * and tooltip are set before show().
 */
#include "app/TrayStatusIcon.h"

#include "controller/ControllerState.h"
#include "services/QuorvelUpdater.h"
#include "ui/MenuBarView.h"
#include "ui/SymbolIcons.h"

#include <QSystemTrayIcon>

namespace quorvel {

TrayStatusIcon::TrayStatusIcon(const ControllerState& state, const QuorvelUpdater& updater, QObject* parent)
    : QObject(parent), m_state(state), m_updater(updater), m_trayIcon(new QSystemTrayIcon(this))
{
    connect(&m_state, &ControllerState::isPausedChanged, this, &TrayStatusIcon::update);
    connect(&m_updater, &QuorvelUpdater::availableVersionChanged, this, &TrayStatusIcon::update);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as a double click or the request for the context menu, are not
        // passed on as clicks.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
    update();
}

TrayStatusIcon::~TrayStatusIcon() = default;

QString TrayStatusIcon::accessibilityLabel(bool isPaused, const QString& availableVersion)
{
    return MenuBarView::statusItemAccessibilityLabel(availableVersion, isPaused);
}

QIcon TrayStatusIcon::statusImage(bool isPaused)
{
    return SymbolIcons::statusIcon(isPaused);
}

void TrayStatusIcon::show()
{
    m_trayIcon->show();
}

void TrayStatusIcon::setContextMenu(QMenu* menu)
{
    m_trayIcon->setContextMenu(menu);
}

QString TrayStatusIcon::toolTip() const
{
    return m_trayIcon->toolTip();
}

QIcon TrayStatusIcon::icon() const
{
    return m_trayIcon->icon();
}

QRect TrayStatusIcon::geometry() const
{
    return m_trayIcon->geometry();
}

void TrayStatusIcon::update()
{
    const bool paused = m_state.isPaused();
    // m_imageDimmed starts as false, so a start without a pause would look unchanged; the null
    // test makes the first call set an image.
    if (m_trayIcon->icon().isNull() || paused != m_imageDimmed) {
        m_trayIcon->setIcon(statusImage(paused));
        m_imageDimmed = paused;
    }
    m_trayIcon->setToolTip(accessibilityLabel(paused, m_updater.availableVersion()));
}

} // namespace quorvel
