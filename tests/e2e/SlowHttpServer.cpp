/*
 * Answers GET requests on loopback with registered bodies, sent in timed chunks. `accept` collects
 * a request until its blank line, looks the name up and either sends a 404 or creates a
 * `PacedResponse`, which then drives itself by timer until the body is out. Everything runs on one
 * event loop without locks, so a caller that blocks the loop also stops the transfers. Files have
 * to be registered before they are asked for.
 */
#include "SlowHttpServer.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorvel::test {

namespace {

// One response in flight: writes the next chunk on every tick and closes after the last one.
class PacedResponse : public QObject
{
public:
    // The socket is the parent, so the response and its timer go when the socket is deleted.
    PacedResponse(QTcpSocket* socket, QByteArray body, SlowHttpServer::Pace pace, std::function<void()> completed)
        : QObject(socket), m_socket(socket), m_body(std::move(body)), m_pace(pace), m_completed(std::move(completed))
    {
        // Each chunk arms the timer for the next, which lets one wait be longer than the others.
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &PacedResponse::sendNextChunk);
    }

    void start(const QByteArray& head)
    {
        m_socket->write(head);
        m_timer.start(m_pace.chunkInterval);
    }

private:
    void sendNextChunk()
    {
        // The client has gone: the timer isn't armed again and the response never counts as
        // completed.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qsizetype half = m_body.size() / 2;
        const qsizetype end = std::min(m_sent + m_pace.chunkSize, m_body.size());
        m_socket->write(m_body.constData() + m_sent, end - m_sent);
        // True for one chunk at most. A body of 100 KiB in 32 KiB chunks ends at 32, 64, 96 and
        // 100; the second passes 50, so the stall follows it.
        const bool crossedTheMiddle = m_sent < half && end >= half;
        m_sent = end;
        if (m_sent == m_body.size()) {
            // Counted once the last chunk is handed to the socket. disconnectFromHost still sends
            // what is buffered before it closes.
            m_completed();
            m_socket->disconnectFromHost();
            return;
        }
        m_timer.start(crossedTheMiddle ? m_pace.stallInTheMiddle : m_pace.chunkInterval);
    }

    QTcpSocket* m_socket;
    QByteArray m_body;
    SlowHttpServer::Pace m_pace;
    std::function<void()> m_completed;
    QTimer m_timer;
    qsizetype m_sent = 0;
};

} // namespace

SlowHttpServer::SlowHttpServer(Pace pace, QObject* parent) : QObject(parent), m_pace(pace)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SlowHttpServer::accept);
}

bool SlowHttpServer::listen()
{
    // No port is given, so the system picks a free one; `urlOf` is useful only after this
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost);
}

void SlowHttpServer::addFile(const QString& name, const QByteArray& body)
{
    m_files.insert(name, body);
}

QString SlowHttpServer::urlOf(const QString& name) const
{
    // The name goes in unescaped and is not decoded on arrival, so it must consist of characters
    // that are plain in a URL.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
}

QByteArray SlowHttpServer::contentFor(const QString& name, qsizetype size)
{
    QByteArray content;
    content.reserve(size + 32);
    // A chain of 32-byte hashes that starts from the name, so the same name and size give the same
    // bytes again. For size 40 two blocks make 64 bytes, cut back to 40.
    QByteArray block = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    while (content.size() < size) {
        content.append(block);
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
    }
    content.truncate(size);
    return content;
}

void SlowHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request can arrive in several pieces; the buffer is shared with the handler and lives
        // as long as its connection.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            if (request->endsWith("\r\n\r\n"))
                return; // already answered
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            // "GET /name HTTP/1.1": the name is the path without its slash.
            const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
            // Dropping whatever follows the blank line makes the buffer end with it, which is how
            // the check above recognises an answered request.
            request->truncate(request->indexOf("\r\n\r\n") + 4);
            // Anything but a three-part GET line gives a null name, which then goes through the
            // same lookup.
            const QString name = requestLine.size() == 3 && requestLine.at(0) == "GET"
                                     ? QString::fromUtf8(requestLine.at(1).mid(1))
                                     : QString();
            const auto file = m_files.constFind(name);
            if (file == m_files.cend()) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                    QByteArray::number(file->size()) + "\r\nConnection: close\r\n\r\n";
            auto* response = new PacedResponse(socket, *file, m_pace, [this, name] { ++m_completed[name]; });
            response->start(head);
        });
    }
}

} // namespace quorvel::test
