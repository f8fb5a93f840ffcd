/*
 * Runs this process as the instance: open() takes the lock, builds the controller and listens,
 * startController() and handleRequest() set it to work, and stop() ends it for good.
 */
#include "app/InstanceSession.h"

#include "app/ControlServer.h"

#include <QCoroTask>

namespace quorvel {

InstanceSession::InstanceSession(RuntimeFolder folder, ShellControllerFactory makeController, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_makeController(std::move(makeController))
{
}

// The server refers to the controller, so it goes first; the claim goes last, so no other process
// can take over while either still exists.
InstanceSession::~InstanceSession()
{
    m_server.reset();
    m_controller.reset();
    m_lock.reset();
}

std::expected<void, QString> InstanceSession::open()
{
    if (m_controller)
        return {};
    auto lock = InstanceLock::acquire(m_folder);
    if (!lock)
        return std::unexpected(lock.error().description());
    m_lock.emplace(std::move(*lock));

    m_controller = m_makeController();
    m_server = std::make_unique<ControlServer>(*m_controller);
    // A failed listen undoes the earlier steps, which leaves isOpen() false and lets open() be
    // tried again.
    if (auto listening = m_server->listen(*m_lock); !listening) {
        m_server.reset();
        m_controller.reset();
        m_lock.reset();
        return std::unexpected(listening.error());
    }
    return {};
}

void InstanceSession::startController()
{
    if (!m_controller || m_stopped)
        return;
    // With this session as context, the callback is dropped if the session is destroyed before the
    // start finishes.
    QCoro::connect(m_controller->start(), this, [this] {
        m_controllerStarted = true;
        Q_EMIT controllerStarted();
    });
}

void InstanceSession::handleRequest(const QJsonObject& request)
{
    if (!m_controller || m_stopped)
        return;
    // The status line reports the outcome; the answer itself has no reader here.
    QCoro::connect(m_controller->handle(request), this, [](const QJsonObject&) {});
}

void InstanceSession::stop()
{
    if (m_stopped || !m_controller)
        return;
    // Set before the calls below, so a nested stop() returns at once.
    m_stopped = true;
    m_controller->stop();
    m_server->close();
}

QString InstanceSession::socketPath() const
{
    return m_server ? m_server->socketPath() : QString();
}

} // namespace quorvel
