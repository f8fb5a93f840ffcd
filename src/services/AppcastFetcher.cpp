/*
 * Fetches one document over the network and reports it, or a reason for failure, through signals.
 * fetch() starts the request, checkAnnouncedSize() and receive() watch its size as it arrives, and
 * finish() is where a started request ends, whether it completed, failed or was aborted. A
 * non-null m_reply marks a fetch as running. The size checks set m_tooLarge before they abort, so
 * that finish() can tell their abort from a timeout.
 */
#include "services/AppcastFetcher.h"

#include "services/QuorvelVersionInfo.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel {

AppcastFetcher::AppcastFetcher(std::chrono::milliseconds timeout, qint64 maximumSize, QObject* parent)
    : QObject(parent), m_timeout(timeout), m_maximumSize(maximumSize)
{
    // Redirects are followed, but not from https down to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_deadline.setSingleShot(true);
    // Aborting makes the reply finish with a cancelled error, which finish() reports as a timeout.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

AppcastFetcher::~AppcastFetcher()
{
    if (m_reply) {
        // Disconnecting comes first, because abort() emits finished() and would otherwise call
        // finish() on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply.data();
    }
}

bool AppcastFetcher::isFetchableAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    // A feed read in the clear could be answered by anyone on the way with a "new version" whose
    // download page is theirs; plain http is only for a feed served on this machine.
    return scheme == u"http" && QHostAddress(url.host()).isLoopback();
}

void AppcastFetcher::fetch(const QUrl& url)
{
    if (isFetching())
        return;
    if (!isFetchableAddress(url)) {
        // Queued so that the caller never sees failed() from inside its own fetch() call; with
        // this as context, the call is dropped if the fetcher is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(tr("更新地址无效，只支持 https:// 地址（http:// 仅限本机）")); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // This limit starts again whenever bytes move, so it catches a stalled transfer, whereas
    // m_deadline below bounds the whole fetch.
    request.setTransferTimeout(int(m_timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Quorvel/") + QuorvelVersionInfo::current().version);
    // The network manager lives across fetches; manual handling keeps it from storing cookies or
    // sending them back.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    m_received.clear();
    m_tooLarge = false;
    m_timedOut = false;
    m_deadline.start(m_timeout);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &AppcastFetcher::checkAnnouncedSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &AppcastFetcher::receive);
    connect(m_reply, &QNetworkReply::finished, this, &AppcastFetcher::finish);
}

void AppcastFetcher::checkAnnouncedSize()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // The header is absent when the server does not announce a length; receive() then enforces the
    // limit on the bytes themselves.
    if (length.isValid() && length.toLongLong() > m_maximumSize) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void AppcastFetcher::receive()
{
    // After an abort for size, late data must not refill the cleared buffer, and m_reply may
    // already be null.
    if (m_tooLarge)
        return;
    m_received += m_reply->readAll();
    // A document of exactly the limit is accepted: with the default, 1048576 bytes pass and
    // 1048577 do not.
    if (m_received.size() > m_maximumSize) {
        m_tooLarge = true;
        m_received.clear();
        m_reply->abort();
    }
}

void AppcastFetcher::finish()
{
    QNetworkReply* reply = m_reply.data();
    // Cleared before a signal goes out, so isFetching() is already false and a slot may start the
    // next fetch at once.
    m_reply.clear();
    m_deadline.stop();
    // The reply is still emitting finished() and is read below, so it can only be deleted later.
    reply->deleteLater();
    if (!m_tooLarge && reply->error() == QNetworkReply::NoError) {
        m_received += reply->readAll();
        if (m_received.size() > m_maximumSize)
            m_tooLarge = true;
    }
    // Checked ahead of the reply's error, since an abort for size also ends as cancelled and would
    // be reported as a timeout.
    if (m_tooLarge) {
        m_received.clear();
        Q_EMIT failed(tooLargeReason());
        return;
    }
    // The status is 0 when no HTTP answer arrived. It is tested before the error because Qt also
    // reports a status such as 404 as an error, and the number would be lost in the general
    // message.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        Q_EMIT failed(tr("更新服务器返回 HTTP %1").arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The transfer timeout ends the reply as cancelled; nothing else here cancels it.
        const bool timedOut =
            reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError;
        Q_EMIT failed(timedOut ? tr("更新服务器在 %1 秒内没有响应").arg(m_timeout.count() / 1000.0)
                               : tr("无法连接更新服务器（%1）").arg(reply->errorString()));
        return;
    }
    // Moving the bytes out first means a slot that calls fetch() clears m_received without
    // touching the document it was handed.
    Q_EMIT fetched(std::exchange(m_received, {}));
}

QString AppcastFetcher::tooLargeReason() const
{
    return tr("更新信息超过 %1 KB，已停止下载").arg(m_maximumSize / 1024);
}

} // namespace quorvel
