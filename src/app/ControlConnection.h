#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

class QLocalSocket;

namespace quorvel {

class ControlRequestHandler;

// One accepted client of the control socket: splits what it sends into lines, hands each request
// to the handler in turn and writes the answers back in the same order. A line longer than the
// protocol allows is answered with an error and the connection closed. Deletes itself once the
// client is gone.
class ControlConnection : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of `socket`, which must be connected.
    ControlConnection(QLocalSocket* socket, ControlRequestHandler& handler, QObject* parent = nullptr);

private:
    void readRequests();
    void handleLine(const QByteArray& line);
    QCoro::Task<> answer(QJsonObject request);
    void send(const QJsonObject& response);
    void refuseOversizedRequest();

    QLocalSocket* m_socket;
    ControlRequestHandler& m_handler;
    QByteArray m_buffer;
    bool m_awaitingAnswer = false;
};

} // namespace quorvel
