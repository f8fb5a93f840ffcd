#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>

namespace quorvel::test {

// A small HTTP/1.1 server on 127.0.0.1 that serves registered files the way a slow network does:
// a chunk at a time, with one long stall halfway through. Runs on the thread's event loop.
class SlowHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Pace
    {
        qsizetype chunkSize = 32 * 1024;
        std::chrono::milliseconds chunkInterval{20};
        std::chrono::milliseconds stallInTheMiddle{3000};
    };

    explicit SlowHttpServer(Pace pace, QObject* parent = nullptr);

    [[nodiscard]] bool listen();
    // Serves `body` at "/<name>"; anything else is a 404.
    void addFile(const QString& name, const QByteArray& body);
    [[nodiscard]] QString urlOf(const QString& name) const;
    // Bodies sent to their end, counted per name.
    [[nodiscard]] int completedResponses(const QString& name) const { return m_completed.value(name); }

    // Bytes that look like real content and differ between names, so a mix-up shows in a checksum.
    [[nodiscard]] static QByteArray contentFor(const QString& name, qsizetype size);

private:
    void accept();

    Pace m_pace;
    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_completed;
};

} // namespace quorvel::test
