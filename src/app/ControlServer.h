#pragma once

#include "app/ControlConnection.h"

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <expected>

class QLocalServer;
class QLocalSocket;

namespace quorvel {

class ControlRequestHandler;
class InstanceLock;

// The running instance's control socket: a QLocalServer on the socket file of the runtime folder
// that accepts connections of processes running as the expected user only (checked with
// SO_PEERCRED) and carries their JSON-line requests to the handler. It serves a bounded number of
// clients at a time; one more is answered with an error and closed. Closing it, or destroying it,
// removes the socket file.
class ControlServer : public QObject
{
    Q_OBJECT

public:
    // `handler` must outlive the server.
    explicit ControlServer(ControlRequestHandler& handler, QObject* parent = nullptr);
    ~ControlServer() override;

    // Listens at the control socket of the lock's runtime folder. A socket file already there was
    // left by an instance that ended without removing it; only the holder of the instance lock,
    // which the parameter proves, may replace it.
    [[nodiscard]] std::expected<void, QString> listen(const InstanceLock& lock);
    // Stops accepting and removes the socket file; connections already accepted stay until their
    // clients leave.
    void close();

    [[nodiscard]] bool isListening() const;
    [[nodiscard]] QString socketPath() const { return m_socketPath; }

    // The user whose processes may connect; the current user unless a test says otherwise.
    void setExpectedPeerUserId(uid_t userId) { m_expectedPeerUserId = userId; }
    // For connections accepted from now on.
    void setConnectionLimits(ControlConnectionLimits limits) { m_connectionLimits = limits; }
    void setMaximumConnections(int maximum) { m_maximumConnections = maximum; }

    [[nodiscard]] int connectionCount() const { return m_connectionCount; }
    // Answers written to all clients and not yet taken by them.
    [[nodiscard]] qint64 unsentBytes() const;

Q_SIGNALS:
    // A connection from another user, or one whose user cannot be told, was closed unanswered.
    void peerRefused();

private:
    void acceptPendingConnections();
    void refuseBeyondMaximum(QLocalSocket* socket);

    ControlRequestHandler& m_handler;
    QLocalServer* m_server;
    QString m_socketPath;
    uid_t m_expectedPeerUserId;
    ControlConnectionLimits m_connectionLimits;
    // Enough for every program of a session that might ask at once; each one costs a descriptor.
    int m_maximumConnections = 64;
    int m_connectionCount = 0;
};

} // namespace quorvel
