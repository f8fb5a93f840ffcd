/*
 * Plays the desktop's notification service on the bus at a given address, so a test can read back
 * what a client sent. The constructor claims the well-known name on a connection of its own,
 * Notify records the calls it accepts, and close and invokeAction send signals the other way.
 */
#include "FakeNotificationServer.h"

#include <QUuid>

namespace quorvel::test {
namespace {

QString uniqueConnectionName()
{
    // QtDBus keeps connection names per process and hands back the existing connection for a name
    // in use, so each server needs a fresh one.
    return QStringLiteral("fake-notification-server-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

FakeNotificationServer::FakeNotificationServer(const QString& busAddress)
    : m_connectionName(uniqueConnectionName()),
      m_connection(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    // The object is exported before the name is claimed, so a client that sees the name can
    // already call it.
    m_isServing = m_connection.isConnected() &&
                  m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeNotificationServer::close(uint id)
{
    Q_EMIT NotificationClosed(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specificationVersion)
{
    vendor = QStringLiteral("Quorvel tests");
    version = QStringLiteral("1");
    specificationVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return m_capabilities;
}

void FakeNotificationServer::invokeAction(uint id, const QString& key)
{
    Q_EMIT ActionInvoked(id, key);
}

uint FakeNotificationServer::Notify(const QString& applicationName, uint replacesId,
                                    [[maybe_unused]] const QString& applicationIcon, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints,
                                    [[maybe_unused]] int expireTimeout)
{
    // Once sendErrorReply has run, QtDBus drops the return value, so the 0 never reaches the
    // caller.
    if (!m_failure.isEmpty()) {
        sendErrorReply(QDBusError::AccessDenied, m_failure);
        return 0;
    }
    // A replacement keeps its id and leaves m_nextId alone, yet is appended as a further record.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_notifications.append(Notification{id, applicationName, summary, body, hints, actions});
    return id;
}

} // namespace quorvel::test
