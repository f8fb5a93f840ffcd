#include "app/HeadlessSession.h"

#include "app/ControlServer.h"
#include "platform/TerminalOutput.h"

#include <QCoroTask>
#include <QTextStream>

namespace quorvel {

HeadlessSession::HeadlessSession(RuntimeFolder folder, ShellControllerFactory makeController, QTextStream& out,
                                 Clock clock, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_makeController(std::move(makeController)), m_out(out),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

HeadlessSession::~HeadlessSession()
{
    m_server.reset();
    m_controller.reset();
    m_lock.reset();
}

QString HeadlessSession::timestamp(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

std::expected<void, QString> HeadlessSession::start()
{
    auto lock = InstanceLock::acquire(m_folder);
    if (!lock)
        return std::unexpected(lock.error().description());
    m_lock.emplace(std::move(*lock));

    m_controller = m_makeController();
    m_server = std::make_unique<ControlServer>(*m_controller);
    if (auto listening = m_server->listen(*m_lock); !listening) {
        m_server.reset();
        m_controller.reset();
        m_lock.reset();
        return std::unexpected(listening.error());
    }
    writeLine(QStringLiteral("Quorvel %1 is running headless; control socket %2. Stop it with Ctrl+C or SIGTERM.")
                  .arg(QStringLiteral(QUORVEL_VERSION), m_server->socketPath()));

    m_controller->observeStatus(this, [this] { showStatus(); });
    QCoro::connect(m_controller->start(), this, &HeadlessSession::controllerStarted);
    return {};
}

void HeadlessSession::handleRequest(const QJsonObject& request)
{
    if (!m_controller || m_stopped)
        return;
    // The status line reports the outcome; the answer itself has no reader here.
    QCoro::connect(m_controller->handle(request), this, [](const QJsonObject&) {});
}

void HeadlessSession::stop()
{
    if (m_stopped || !m_controller)
        return;
    m_stopped = true;
    writeLine(QStringLiteral("Stopping."));
    m_controller->stop();
    m_server->close();
    Q_EMIT finished();
}

void HeadlessSession::controllerStarted()
{
    m_controllerStarted = true;
    showStatus();
}

void HeadlessSession::showStatus()
{
    if (m_stopped)
        return;
    const std::optional<QString> message = m_controller->statusMessage();
    if (message && message != m_lastStatusMessage) {
        m_lastStatusMessage = message;
        writeLine(*message);
    }
    // Folder access settles during start; before that "none" means nothing yet.
    if (!m_controllerStarted)
        return;
    const bool hasFolderAccess = m_controller->hasFolderAccess();
    if (hasFolderAccess == m_lastFolderAccess)
        return;
    m_lastFolderAccess = hasFolderAccess;
    if (!hasFolderAccess)
        writeLine(QStringLiteral("No Downloads folder is authorised yet: run 'quorvel setup' to choose it."));
}

void HeadlessSession::writeLine(const QString& text)
{
    // One line per entry: a status that quotes a name cannot start a line of its own.
    m_out << timestamp(m_clock()) << ' ' << TerminalOutput::printable(text) << '\n';
    m_out.flush();
}

} // namespace quorvel
