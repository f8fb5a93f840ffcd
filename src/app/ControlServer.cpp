#include "app/ControlServer.h"

#include "app/ControlConnection.h"
#include "app/InstanceLock.h"
#include "platform/PeerCredentials.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace quorvel {

ControlServer::ControlServer(ControlRequestHandler& handler, QObject* parent)
    : QObject(parent), m_handler(handler), m_server(new QLocalServer(this)),
      m_expectedPeerUserId(PeerCredentials::currentUserId())
{
    // The runtime folder already keeps others out; the socket file says the same on its own.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ControlServer::acceptPendingConnections);
}

ControlServer::~ControlServer()
{
    close();
}

std::expected<void, QString> ControlServer::listen(const InstanceLock& lock)
{
    const QString path = lock.folder().controlSocketPath();
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return std::unexpected(
            QStringLiteral("Cannot listen on the control socket %1: %2").arg(path, m_server->errorString()));
    m_socketPath = path;
    return {};
}

void ControlServer::close()
{
    // QLocalServer removes the socket file it created when it closes.
    if (m_server->isListening())
        m_server->close();
}

bool ControlServer::isListening() const
{
    return m_server->isListening();
}

void ControlServer::acceptPendingConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const std::optional<uid_t> peer = PeerCredentials::peerUserId(int(socket->socketDescriptor()));
        if (peer != m_expectedPeerUserId) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT peerRefused();
            continue;
        }
        new ControlConnection(socket, m_handler, this);
    }
}

} // namespace quorvel
