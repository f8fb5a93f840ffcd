/*
 * Translates between URLs and the one action they can request, opening today's folder, optionally
 * on a given display. Parsing accepts an exact shape and gives nothing for any deviation, while
 * url() builds that same shape from an action.
 */
#include "services/QuorvelExternalAction.h"

#include <QChar>
#include <QList>

namespace quorvel {

std::optional<QuorvelExternalAction> QuorvelExternalAction::fromText(const QString& text)
{
    // Strict mode makes malformed text invalid instead of letting Qt repair it.
    return fromUrl(QUrl(text, QUrl::StrictMode));
}

std::optional<QuorvelExternalAction> QuorvelExternalAction::fromUrl(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme().toLower() != scheme || url.host().toLower() != openTodayFolderHost)
        return std::nullopt;
    // Nothing else may ride along: no user, password or port either.
    if (!url.userInfo().isEmpty() || url.port() != -1)
        return std::nullopt;
    if (!url.path(QUrl::FullyEncoded).isEmpty() || url.hasFragment())
        return std::nullopt;
    if (!url.hasQuery())
        return openTodayFolder();

    // Split before decoding, so an encoded "&" or "=" stays part of the value it belongs to.
    const QString query = url.query(QUrl::FullyEncoded);
    const QList<QStringView> items = QStringView(query).split(u'&');
    // Exactly one item may follow the "?", so "a=1&b=2" is refused, and so is a bare "?", which
    // has no "=".
    if (items.size() != 1)
        return std::nullopt;
    const QStringView item = items.constFirst();
    // Only the first "=" separates; a later one lands in the value, where isValidDisplayID()
    // refuses it.
    const qsizetype separator = item.indexOf(u'=');
    if (separator < 0)
        return std::nullopt;
    const QString name = QUrl::fromPercentEncoding(item.left(separator).toUtf8());
    const QString value = QUrl::fromPercentEncoding(item.mid(separator + 1).toUtf8());
    if (name != displayIDQueryItem || !isValidDisplayID(value))
        return std::nullopt;
    return openTodayFolder(value);
}

bool QuorvelExternalAction::isValidDisplayID(const QString& text)
{
    // The limit counts UTF-8 bytes, not characters, so "é" uses up two.
    if (text.isEmpty() || !text.isValidUtf16() || text.toUtf8().size() > maximumDisplayIDBytes)
        return false;
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar == U'-' || scalar == U'_')
            continue;
        if (!QChar::isLetter(scalar) && !QChar::isMark(scalar) && !QChar::isNumber(scalar))
            return false;
    }
    return true;
}

QUrl QuorvelExternalAction::url() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(openTodayFolderHost);
    // The value is encoded before it is joined on, "é" becoming "%C3%A9", and fromUrl() reverses
    // this after splitting.
    if (m_targetDisplayID)
        url.setQuery(displayIDQueryItem + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(*m_targetDisplayID)),
                     QUrl::StrictMode);
    return url;
}

} // namespace quorvel
