/*
 * Carries out one request and one answer over a local socket, blocking until a full line has come
 * or the time is up. It connects, checks that the peer runs as the same user, writes the request
 * as a line and collects bytes up to the first newline. Each failure becomes a ControlClientError,
 * whose kind selects the message for the user.
 */
#include "app/ControlClient.h"

#include "app/ControlProtocol.h"
#include "platform/PeerCredentials.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

namespace quorvel {

QString ControlClientError::description() const
{
    // Only connectionFailed shows the detail; the other kinds have a fixed text even when a detail
    // is stored.
    switch (kind) {
    case Kind::noInstance:
        return QCoreApplication::translate(
            "ControlClient", "Quorvel is not running. Start it with 'quorvel --headless' (or 'make run').");
    case Kind::refused:
        return QCoreApplication::translate("ControlClient",
                                           "The running Quorvel instance closed the connection without answering.");
    case Kind::timedOut:
        return QCoreApplication::translate("ControlClient", "The running Quorvel instance did not answer in time.");
    case Kind::malformedAnswer:
        return QCoreApplication::translate("ControlClient",
                                           "The running Quorvel instance gave an answer that cannot be read.");
    case Kind::connectionFailed:
        return QCoreApplication::translate("ControlClient", "Cannot talk to the running Quorvel instance: %1")
            .arg(detail);
    }
    return {};
}

ControlClient::ControlClient(QString socketPath, std::chrono::milliseconds timeout)
    : m_socketPath(std::move(socketPath)), m_timeout(timeout)
{
}

std::expected<QJsonObject, ControlClientError> ControlClient::send(const QJsonObject& request) const
{
    using Kind = ControlClientError::Kind;
    // One deadline covers connecting and reading together: of 5000 ms, 1200 spent on connecting
    // leave 3800 for the answer. The clamp matters because a negative wait means no limit to
    // QLocalSocket.
    const QDeadlineTimer deadline(m_timeout);
    const auto remaining = [&] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remaining())) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return std::unexpected(ControlClientError{Kind::noInstance, socket.errorString()});
        case QLocalSocket::SocketTimeoutError:
            return std::unexpected(ControlClientError{Kind::timedOut, socket.errorString()});
        default:
            return std::unexpected(ControlClientError{Kind::connectionFailed, socket.errorString()});
        }
    }
    // Requests may carry paths; they go to a process of our own user only.
    if (PeerCredentials::peerUserId(int(socket.socketDescriptor())) != PeerCredentials::currentUserId())
        return std::unexpected(ControlClientError{Kind::refused, QString()});

    socket.write(ControlProtocol::encodeLine(request));
    socket.flush();
    QByteArray received;
    qsizetype end = -1;
    while ((end = received.indexOf('\n')) < 0) {
        // This is reached only while no newline has come, so it bounds an answer that never ends
        // its line.
        if (received.size() > ControlProtocol::maximumResponseBytes)
            return std::unexpected(ControlClientError{Kind::malformedAnswer, QString()});
        // The second look at bytesAvailable() after a failed wait keeps data that arrived just as
        // the peer closed.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining()) && socket.bytesAvailable() == 0) {
            const bool stillConnected = socket.state() == QLocalSocket::ConnectedState;
            return std::unexpected(ControlClientError{stillConnected ? Kind::timedOut : Kind::refused, QString()});
        }
        received += socket.readAll();
    }
    // Anything after the first newline is dropped.
    const std::optional<QJsonObject> answer = ControlProtocol::decodeLine(received.left(end));
    if (!answer || !answer->value(ControlProtocol::okKey).isBool())
        return std::unexpected(ControlClientError{Kind::malformedAnswer, QString()});
    return *answer;
}

} // namespace quorvel
