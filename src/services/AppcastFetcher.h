#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace quorvel {

// Downloads an update feed without blocking: one request at a time, only over http(s), given up
// after a time limit or once the answer grows past a size limit. Sends nothing but the request
// for the address itself.
class AppcastFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{std::chrono::seconds(30)};
    static constexpr qint64 defaultMaximumSize = qint64(1) << 20;

    explicit AppcastFetcher(std::chrono::milliseconds timeout = defaultTimeout, qint64 maximumSize = defaultMaximumSize,
                            QObject* parent = nullptr);
    ~AppcastFetcher() override;

    [[nodiscard]] static bool isFetchableAddress(const QUrl& url);
    [[nodiscard]] bool isFetching() const { return !m_reply.isNull(); }

    // Exactly one of fetched() or failed() follows, on a later turn of the event loop. Ignored
    // while a fetch runs.
    void fetch(const QUrl& url);

Q_SIGNALS:
    void fetched(const QByteArray& document);
    // The reason in the user's words.
    void failed(const QString& reason);

private:
    void receive();
    void checkAnnouncedSize();
    void finish();
    [[nodiscard]] QString tooLargeReason() const;

    std::chrono::milliseconds m_timeout;
    qint64 m_maximumSize;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    // The whole fetch must end in time, also when the server sends a trickle of bytes.
    QTimer m_deadline;
    QByteArray m_received;
    bool m_tooLarge = false;
    bool m_timedOut = false;
};

} // namespace quorvel
