/*
 * Runs the controller without a window and reports on it in time-stamped lines. start() opens the
 * instance, subscribes to status changes and then starts the controller. Each change, and the end
 * of the start, leads to showStatus(), which compares the state with what was last written and
 * prints only what is new. stop() ends the instance and emits finished().
 */
#include "app/HeadlessSession.h"

#include "platform/TerminalOutput.h"

#include <QCoreApplication>
#include <QTextStream>

namespace quorvel {

HeadlessSession::HeadlessSession(RuntimeFolder folder, ShellControllerFactory makeController, QTextStream& out,
                                 Clock clock, QObject* parent)
    : QObject(parent), m_instance(std::move(folder), std::move(makeController)), m_out(out),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    connect(&m_instance, &InstanceSession::controllerStarted, this, &HeadlessSession::showStatus);
}

QString HeadlessSession::timestamp(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    // ISODate prints no offset for a plain local time but does for a fixed-offset one, so 08:30
    // UTC in a +01:00 zone ends in "09:30:00+01:00".
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

std::expected<void, QString> HeadlessSession::start()
{
    if (auto opened = m_instance.open(); !opened)
        return opened;
    writeLine(
        QCoreApplication::translate(
            "HeadlessSession", "Quorvel %1 is running headless; control socket %2. Stop it with Ctrl+C or SIGTERM.")
            .arg(QStringLiteral(QUORVEL_VERSION), m_instance.socketPath()));

    // Subscribed before the start so that changes during it are reported too; the controller is
    // used only once open() has succeeded.
    m_instance.controller().observeStatus(this, [this] { showStatus(); });
    m_instance.startController();
    return {};
}

void HeadlessSession::handleRequest(const QJsonObject& request)
{
    m_instance.handleRequest(request);
}

void HeadlessSession::stop()
{
    // A second call, or one without an open instance, does nothing and emits no finished().
    if (m_instance.isStopped() || !m_instance.isOpen())
        return;
    writeLine(QCoreApplication::translate("HeadlessSession", "Stopping."));
    m_instance.stop();
    Q_EMIT finished();
}

void HeadlessSession::showStatus()
{
    if (m_instance.isStopped())
        return;
    const ShellController& controller = m_instance.controller();
    const std::optional<QString> message = controller.statusMessage();
    // An absent message does not reset the last one, so "A", none, "A" is written once.
    if (message && message != m_lastStatusMessage) {
        m_lastStatusMessage = message;
        writeLine(*message);
    }
    // Folder access settles during start; before that "none" means nothing yet.
    if (!m_instance.hasControllerStarted())
        return;
    const bool hasFolderAccess = controller.hasFolderAccess();
    // The last value starts empty, which equals neither true nor false, so the first result is
    // written even when it is false.
    if (hasFolderAccess == m_lastFolderAccess)
        return;
    m_lastFolderAccess = hasFolderAccess;
    // The journal, and a script waiting for the instance, learn when filing has begun.
    writeLine(hasFolderAccess
                  ? QCoreApplication::translate("HeadlessSession", "Watching the Downloads folder for new downloads.")
                  : QCoreApplication::translate(
                        "HeadlessSession", "No Downloads folder is authorised yet: run 'quorvel setup' to choose it."));
}

void HeadlessSession::writeLine(const QString& text)
{
    // One line per entry: a status that quotes a name cannot start a line of its own.
    m_out << timestamp(m_clock()) << ' ' << TerminalOutput::printable(text) << '\n';
    // Without the flush a line could wait in the stream's buffer while the process runs on.
    m_out.flush();
}

} // namespace quorvel
