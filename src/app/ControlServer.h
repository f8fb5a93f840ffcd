#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <expected>

class QLocalServer;

namespace quorvel {

class ControlRequestHandler;
class InstanceLock;

// The running instance's control socket: a QLocalServer on the socket file of the runtime folder
// that accepts connections of processes running as the expected user only (checked with
// SO_PEERCRED) and carries their JSON-line requests to the handler. Closing it, or destroying it,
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

Q_SIGNALS:
    // A connection from another user, or one whose user cannot be told, was closed unanswered.
    void peerRefused();

private:
    void acceptPendingConnections();

    ControlRequestHandler& m_handler;
    QLocalServer* m_server;
    QString m_socketPath;
    uid_t m_expectedPeerUserId;
};

} // namespace quorvel
