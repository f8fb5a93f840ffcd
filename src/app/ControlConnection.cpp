#include "app/ControlConnection.h"

#include "app/ControlProtocol.h"
#include "app/ControlRequestHandler.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace quorvel {

ControlConnection::ControlConnection(QLocalSocket* socket, ControlRequestHandler& handler,
                                     ControlConnectionLimits limits, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(handler), m_limits(limits), m_idleTimer(new QTimer(this))
{
    m_socket->setParent(this);
    // Lines that arrive while an answer is pending wait in the socket, never more than one request's
    // worth, so a client cannot make us buffer without bound.
    m_socket->setReadBufferSize(ControlProtocol::maximumRequestBytes + 1);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(m_limits.idleTimeout);
    connect(m_idleTimer, &QTimer::timeout, this, &ControlConnection::closeIdle);
    connect(m_socket, &QLocalSocket::readyRead, this, &ControlConnection::readRequests);
    connect(m_socket, &QLocalSocket::bytesWritten, this, &ControlConnection::answersTaken);
    connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    m_idleTimer->start();
    readRequests();
}

qint64 ControlConnection::unsentBytes() const
{
    return m_socket->bytesToWrite();
}

void ControlConnection::readRequests()
{
    while (!m_awaitingAnswer && unsentBytes() <= m_limits.maximumUnsentBytes &&
           m_socket->state() == QLocalSocket::ConnectedState) {
        m_buffer += m_socket->read(ControlProtocol::maximumRequestBytes + 1 - m_buffer.size());
        const qsizetype end = m_buffer.indexOf('\n');
        // The buffer holds at most one line's worth plus its end, so a line is too long exactly
        // when that much arrived without one.
        if (end < 0) {
            if (m_buffer.size() > ControlProtocol::maximumRequestBytes)
                refuseOversizedRequest();
            return;
        }
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        m_idleTimer->start();
        handleLine(line);
    }
}

void ControlConnection::answersTaken()
{
    if (!m_awaitingAnswer)
        m_idleTimer->start();
    // Reading stopped above the bound resumes once the client has taken enough.
    readRequests();
}

void ControlConnection::closeIdle()
{
    if (m_awaitingAnswer)
        return;
    // Nothing is pending for a client that neither asks nor reads; what it left unread is dropped.
    m_socket->abort();
    deleteLater();
}

void ControlConnection::handleLine(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return;
    const std::optional<QJsonObject> request = ControlProtocol::decodeLine(trimmed);
    if (!request || !ControlProtocol::commandOf(*request)) {
        send(ControlProtocol::failure(QCoreApplication::translate(
            "ControlConnection", "A request is one JSON object per line with a text under \"command\".")));
        return;
    }
    m_awaitingAnswer = true;
    m_idleTimer->stop();
    static_cast<void>(answer(*request));
}

QCoro::Task<> ControlConnection::answer(QJsonObject request)
{
    // The connection may be gone when the handler finishes; the handler itself outlives the server.
    const QPointer<ControlConnection> self(this);
    QJsonObject response;
    try {
        response = co_await m_handler.handle(std::move(request));
    } catch (const std::exception& exception) {
        response = ControlProtocol::failure(QString::fromUtf8(exception.what()));
    } catch (...) {
        response = ControlProtocol::failure(
            QCoreApplication::translate("ControlConnection", "The request failed unexpectedly."));
    }
    if (!self)
        co_return;
    send(response);
    m_awaitingAnswer = false;
    m_idleTimer->start();
    // Later lines are read from the event loop, so a handler that answers at once cannot recurse.
    QMetaObject::invokeMethod(this, &ControlConnection::readRequests, Qt::QueuedConnection);
}

void ControlConnection::send(const QJsonObject& response)
{
    if (m_socket->state() == QLocalSocket::ConnectedState)
        m_socket->write(ControlProtocol::encodeLine(response));
}

void ControlConnection::refuseOversizedRequest()
{
    send(ControlProtocol::failure(
        QCoreApplication::translate("ControlConnection", "A request line may not exceed %1 bytes.")
            .arg(ControlProtocol::maximumRequestBytes)));
    m_buffer.clear();
    m_socket->disconnectFromServer();
}

} // namespace quorvel
