#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <chrono>

class QLocalSocket;
class QTimer;

namespace quorvel {

class ControlRequestHandler;

// What one client of the control socket may cost.
struct ControlConnectionLimits
{
    // Answers not yet taken by the client above this stop the reading of its requests until it
    // takes them: a client that sends without reading cannot make the answers pile up.
    qint64 maximumUnsentBytes = 1024 * 1024;
    // A client that sends no request and takes no answer for this long, with none pending, is closed.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
};

// One accepted client of the control socket: splits what it sends into lines, hands each request
// to the handler in turn and writes the answers back in the same order. A line longer than the
// protocol allows is answered with an error and the connection closed. Deletes itself once the
// client is gone.
class ControlConnection : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of `socket`, which must be connected.
    ControlConnection(QLocalSocket* socket, ControlRequestHandler& handler, ControlConnectionLimits limits = {},
                      QObject* parent = nullptr);

    // Answers written but not yet taken by the client.
    [[nodiscard]] qint64 unsentBytes() const;

private:
    void readRequests();
    void handleLine(const QByteArray& line);
    QCoro::Task<> answer(QJsonObject request);
    void send(const QJsonObject& response);
    void refuseOversizedRequest();
    void answersTaken();
    void closeIdle();

    QLocalSocket* m_socket;
    ControlRequestHandler& m_handler;
    ControlConnectionLimits m_limits;
    QTimer* m_idleTimer;
    QByteArray m_buffer;
    bool m_awaitingAnswer = false;
};

} // namespace quorvel
