/*
 * Starts a dbus-daemon from a configuration written to a temporary folder and learns its address
 * from its output. The constructor takes these steps in order and, when one fails, returns with
 * the address still empty. connect remembers the name of each client connection, so the destructor
 * can close them before it stops the daemon.
 */
#include "support/PrivateSessionBus.h"

#include <QFile>
#include <QUuid>

namespace quorvel::test {
namespace {

// With "unix:dir=" the daemon picks a socket name of its own inside the folder, which is why the
// address has to be read back. The policy lets any client own any name, as fake services need.
QByteArray configuration(const QString& socketDirectory)
{
    return QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir=") +
           socketDirectory.toUtf8() +
           QByteArrayLiteral("</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n");
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    if (!m_directory.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString configurationPath = m_directory.filePath(QStringLiteral("session.conf"));
    QFile file(configurationPath);
    // A small write may only reach QFile's buffer; the flush brings a full disk to light before
    // the daemon reads the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration(m_directory.path())) < 0 || !file.flush()) {
        m_error = file.errorString();
        return;
    }
    file.close();

    // Kept apart so that a warning cannot be taken for the address line, and remains available for
    // errorString.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon a direct child of QProcess, so terminate and kill reach it.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configurationPath,
                                                   QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = m_daemon.errorString();
        return;
    }
    // The address may arrive in pieces, so this waits for a whole line; each wait has ten seconds
    // of its own.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000)) {
            m_error = QString::fromUtf8(m_daemon.readAllStandardError());
            return;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // A daemon that ignores the polite request for five seconds is killed, then waited for again.
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateSessionBus::connect()
{
    // Qt returns the existing connection when a name is reused, so each client gets a fresh one.
    const QString name = QStringLiteral("private-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace quorvel::test
