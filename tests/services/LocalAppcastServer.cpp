/*
 * Serves one configurable HTTP response on a free local port, for tests of a client that downloads
 * a feed. Each connection collects bytes until the request headers are complete, then gets the
 * full answer, silence or a slow drip, depending on the mode last set.
 */
#include "LocalAppcastServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace quorvel::test {

LocalAppcastServer::LocalAppcastServer()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, &LocalAppcastServer::accept);
}

QUrl LocalAppcastServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalAppcastServer::respond(int status, QByteArray body)
{
    m_status = status;
    m_body = std::move(body);
    m_quiet = false;
    m_trickles = false;
}

QUrl LocalAppcastServer::unreachableUrl()
{
    // Listening briefly makes the system pick a free port; after close, connections to it are
    // refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port));
}

void LocalAppcastServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // One buffer per connection, shared with the handler because a request may arrive in
        // several pieces.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            ++m_requestCount;
            // Emptying the buffer lets a further request on this connection be counted afresh.
            m_lastRequest = std::exchange(*request, {});
            if (m_quiet)
                return;
            if (m_trickles) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<rss>");
                // The socket owns the timer, so the drip ends when the socket is deleted.
                auto* drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                drip->start(50);
                return;
            }
            const QByteArray head =
                "HTTP/1.1 " + QByteArray::number(m_status) + " Test\r\n" +
                "Content-Type: application/rss+xml\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                "\r\nConnection: close\r\n\r\n";
            socket->write(head + m_body);
            // Closes only after the pending bytes are written.
            socket->disconnectFromHost();
        });
    }
}

} // namespace quorvel::test
