/*
 * Serves file manager calls on a bus and keeps them for tests to compare. The constructor connects
 * under a unique name, exports the slots and claims the service name. Both slots go through
 * record, which stores the call and, after failCalls, answers with an error.
 */
#include "support/FakeFileManager.h"

#include <QDBusError>
#include <QUuid>

namespace quorvel::test {
namespace {

const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

FakeFileManager::FakeFileManager(const QString& busAddress)
    : m_connectionName(QStringLiteral("fake-file-manager-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_connection(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    // The object is exported before the name is claimed, so a client that sees the name finds the
    // object there.
    m_isServing = m_connection.isConnected() &&
                  m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) &&
                  m_connection.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FakeFileManager::~FakeFileManager()
{
    m_connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeFileManager::ShowFolders(const QStringList& uris, const QString&)
{
    record(QStringLiteral("ShowFolders"), uris);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&)
{
    record(QStringLiteral("ShowItems"), uris);
}

void FakeFileManager::record(const QString& method, const QStringList& uris)
{
    // Stored before any refusal, so refused calls are listed too. The error reply belongs to the
    // D-Bus call being handled.
    m_calls.append(Call{method, uris});
    if (m_failing)
        sendErrorReply(QDBusError::Failed, QStringLiteral("The file manager refused."));
}

} // namespace quorvel::test
