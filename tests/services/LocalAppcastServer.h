#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

namespace quorvel::test {

// A tiny HTTP server on 127.0.0.1 that answers every GET with the same configured response and
// counts the requests it received.
class LocalAppcastServer : public QObject
{
    Q_OBJECT

public:
    LocalAppcastServer();

    [[nodiscard]] QUrl url(const QString& path = QStringLiteral("/appcast.xml")) const;
    [[nodiscard]] int requestCount() const { return m_requestCount; }
    [[nodiscard]] const QByteArray& lastRequest() const { return m_lastRequest; }

    void respond(int status, QByteArray body);
    // Reads requests but never answers them.
    void stayQuiet()
    {
        m_quiet = true;
        m_trickles = false;
    }
    // Answers with the headers, then one byte of the body every 50 ms.
    void trickle()
    {
        m_trickles = true;
        m_quiet = false;
    }

    // An address on 127.0.0.1 where nothing listens.
    [[nodiscard]] static QUrl unreachableUrl();

private:
    void accept();

    QTcpServer m_server;
    int m_status = 200;
    QByteArray m_body;
    bool m_quiet = false;
    bool m_trickles = false;
    int m_requestCount = 0;
    QByteArray m_lastRequest;
};

} // namespace quorvel::test
