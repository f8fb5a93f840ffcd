/*
 * Runs a dbus-daemon as a child process, reads the address it prints and opens client connections
 * to that address. If the daemon does not start or prints no line in time, the address stays empty
 * and isRunning() is false, so ask that before connect(). The destructor drops the connections
 * before it stops the daemon.
 */
#include "PrivateBus.h"

#include <QUuid>

namespace quorvel::test {

namespace {

constexpr int startTimeoutMs = 10000;

} // namespace

PrivateBus::PrivateBus()
{
    // The daemon complains about resource limits it may not raise; nothing a test needs.
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(startTimeoutMs))
        return;
    // Output may arrive in pieces, so wait for a whole line; the limit applies to each wait, not
    // to their sum.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(startTimeoutMs))
            return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(startTimeoutMs))
            m_daemon.kill();
    }
}

QDBusConnection PrivateBus::connect()
{
    // QtDBus returns the existing connection for a name already in use, so a random name gives
    // each caller a separate one.
    const QString name = QStringLiteral("private-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace quorvel::test
