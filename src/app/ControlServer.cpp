/*
 * Accepts local clients of one user, screens each and gives the admitted ones a ControlConnection
 * that talks to the handler. listen() binds the path taken from the instance lock; from then on
 * newConnection drives acceptPendingConnections(), which checks the peer's user first and the
 * number of clients second. Admitted connections are children of the server, and their destruction
 * lowers the count.
 */
#include "app/ControlServer.h"

#include "app/ControlProtocol.h"
#include "app/InstanceLock.h"
#include "platform/PeerCredentials.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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
    // A socket file left at the path would make listen() fail because the address is in use.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return std::unexpected(
            QCoreApplication::translate("ControlServer", "Cannot listen on the control socket %1: %2")
                .arg(path, m_server->errorString()));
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

qint64 ControlServer::unsentBytes() const
{
    // Clients being refused are plain sockets, not ControlConnection children, so their bytes are
    // not counted.
    qint64 total = 0;
    for (const ControlConnection* connection : findChildren<ControlConnection*>(Qt::FindDirectChildrenOnly))
        total += connection->unsentBytes();
    return total;
}

void ControlServer::acceptPendingConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const std::optional<uid_t> peer = PeerCredentials::peerUserId(int(socket->socketDescriptor()));
        // A peer that cannot be told is an empty optional, which differs from every user id, so it
        // is refused too.
        if (peer != m_expectedPeerUserId) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT peerRefused();
            continue;
        }
        // With the default of 64, the 65th client is refused while 64 connection objects still
        // live.
        if (m_connectionCount >= m_maximumConnections) {
            refuseBeyondMaximum(socket);
            continue;
        }
        auto* connection = new ControlConnection(socket, m_handler, m_connectionLimits, this);
        ++m_connectionCount;
        // The count falls when the connection object is destroyed, not at the moment its client
        // disconnects.
        connect(connection, &QObject::destroyed, this, [this] { --m_connectionCount; });
    }
}

void ControlServer::refuseBeyondMaximum(QLocalSocket* socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(ControlProtocol::encodeLine(ControlProtocol::failure(
        QCoreApplication::translate("ControlServer",
                                    "Too many clients are connected to Quorvel (%1); try again in a moment.")
            .arg(m_maximumConnections))));
    // A client that does not read the refusal loses it: its answer is the closed connection.
    QTimer::singleShot(std::chrono::seconds(1), socket, &QLocalSocket::abort);
    // Closes once the pending bytes are written; the timer above limits that wait to one second
    // and lapses if the socket is deleted sooner.
    socket->disconnectFromServer();
}

} // namespace quorvel
