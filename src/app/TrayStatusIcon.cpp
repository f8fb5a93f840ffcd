#include "app/TrayStatusIcon.h"

#include "controller/ControllerState.h"
#include "services/QuorvelUpdater.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

// Outside any namespace, as the macro requires. The resource lives in a static library, so its
// registration must be pulled in explicitly, once.
static void initStatusIconResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(StatusIcon);
        return true;
    }();
    static_cast<void>(registered);
}

namespace quorvel {

namespace {

QPixmap renderedImage(const QIcon& source, int side, double opacity)
{
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, source.pixmap(side, side));
    return image;
}

} // namespace

TrayStatusIcon::TrayStatusIcon(const ControllerState& state, const QuorvelUpdater& updater, QObject* parent)
    : QObject(parent), m_state(state), m_updater(updater), m_trayIcon(new QSystemTrayIcon(this))
{
    connect(&m_state, &ControllerState::isPausedChanged, this, &TrayStatusIcon::update);
    connect(&m_updater, &QuorvelUpdater::availableVersionChanged, this, &TrayStatusIcon::update);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
    update();
}

TrayStatusIcon::~TrayStatusIcon() = default;

QString TrayStatusIcon::accessibilityLabel(bool isPaused, const QString& availableVersion)
{
    if (!availableVersion.isEmpty())
        return QStringLiteral("Quorvel，版本 ") + availableVersion + QStringLiteral(" 可更新");
    if (isPaused)
        return QStringLiteral("Quorvel，已暂停");
    return QStringLiteral("Quorvel");
}

QIcon TrayStatusIcon::statusImage(bool isPaused)
{
    initStatusIconResource();
    const QIcon source(QStringLiteral(":/quorvel/status-icon.svg"));
    const double opacity = isPaused ? pausedOpacity : 1.0;
    QIcon image;
    // Trays ask for many sizes; each is drawn from the vector image, not scaled from one bitmap.
    for (const int side : {16, 22, 24, 32, 48, 64})
        image.addPixmap(renderedImage(source, side, opacity));
    return image;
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
    if (m_trayIcon->icon().isNull() || paused != m_imageDimmed) {
        m_trayIcon->setIcon(statusImage(paused));
        m_imageDimmed = paused;
    }
    m_trayIcon->setToolTip(accessibilityLabel(paused, m_updater.availableVersion()));
}

} // namespace quorvel
