/*
 * Parses an update feed and picks the release with the newest build. newestRelease() walks from
 * the root to the first channel, readChannel() and readItem() gather raw strings, and
 * ItemFields::release() then decides which items are usable. The readers share one forward-only
 * XML stream, and each must consume the element it stands on before returning, or its caller's
 * loop loses its place. They do not report malformed XML themselves: their loops simply end, the
 * error stays in the stream, and newestRelease() checks it before using the items.
 */
#include "services/AppcastReader.h"

#include "services/QuorvelVersionComparator.h"

#include <QCoreApplication>
#include <QList>
#include <QXmlStreamReader>

namespace quorvel {

namespace {

bool isWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// Compares the namespace address and not the prefix, so a feed may bind any prefix to it.
bool isVersionElement(const QXmlStreamReader& reader, QStringView name)
{
    return reader.namespaceUri() == QStringView(AppcastReader::versionNamespace) && reader.name() == name;
}

// Requiring no namespace keeps an element such as <atom:link>, common in RSS feeds, from being
// taken for the item's own <link>.
bool isPlainElement(const QXmlStreamReader& reader, QStringView name)
{
    return reader.namespaceUri().isEmpty() && reader.name() == name;
}

// What one <item> says, before deciding whether it is usable.
struct ItemFields
{
    QString build;
    QString displayVersion;
    QString link;
    QString enclosureUrl;

    // Turns the raw strings into a release, or nothing if the build or a web page is missing. With
    // build " 120 ", no display version, no link and an https enclosure, the result shows "120",
    // is ordered by "120" and points to the enclosure.
    [[nodiscard]] std::optional<AppcastRelease> release() const
    {
        const QUrl linkUrl(link.trimmed(), QUrl::StrictMode);
        const QUrl enclosure(enclosureUrl.trimmed(), QUrl::StrictMode);
        // A link that is missing, malformed or of another scheme falls back to the enclosure,
        // which may be no better; hence the second isWebPage() test below.
        const QUrl page = isWebPage(linkUrl) ? linkUrl : enclosure;
        const QString trimmedBuild = build.trimmed();
        if (trimmedBuild.isEmpty() || !isWebPage(page))
            return std::nullopt;
        const QString shown = displayVersion.trimmed();
        return AppcastRelease{shown.isEmpty() ? trimmedBuild : shown, trimmedBuild, page};
    }
};

void readEnclosure(QXmlStreamReader& reader, ItemFields& fields)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString ns = QString::fromUtf16(AppcastReader::versionNamespace);
    const QString version = QStringLiteral("version");
    const QString shortVersion = QStringLiteral("shortVersionString");
    fields.enclosureUrl = attributes.value(QStringLiteral("url")).toString();
    // Filled only while empty, so a version element read earlier survives; one read later
    // overwrites the value in readItem().
    if (attributes.hasAttribute(ns, version) && fields.build.isEmpty())
        fields.build = attributes.value(ns, version).toString();
    if (attributes.hasAttribute(ns, shortVersion) && fields.displayVersion.isEmpty())
        fields.displayVersion = attributes.value(ns, shortVersion).toString();
    // The attributes had to be read before this, as it moves the reader past the element.
    reader.skipCurrentElement();
}

ItemFields readItem(QXmlStreamReader& reader)
{
    ItemFields fields;
    // Ends at the item's closing tag or at an XML error; in the second case the fields are
    // incomplete and newestRelease() discards them.
    while (reader.readNextStartElement()) {
        // Elements win over enclosure attributes, whichever comes first.
        if (isVersionElement(reader, u"version"))
            fields.build = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (isVersionElement(reader, u"shortVersionString"))
            fields.displayVersion = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (isPlainElement(reader, u"link"))
            fields.link = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (isPlainElement(reader, u"enclosure"))
            readEnclosure(reader, fields);
        else
            reader.skipCurrentElement();
    }
    return fields;
}

// The items of the <channel> the reader stands on.
QList<ItemFields> readChannel(QXmlStreamReader& reader)
{
    QList<ItemFields> items;
    while (reader.readNextStartElement()) {
        if (isPlainElement(reader, u"item"))
            items.append(readItem(reader));
        else
            reader.skipCurrentElement();
    }
    return items;
}

QString xmlError(const QXmlStreamReader& reader)
{
    return QCoreApplication::translate("AppcastReader", "更新信息不是有效的 XML（第 %1 行：%2）")
        .arg(reader.lineNumber())
        .arg(reader.errorString());
}

} // namespace

std::expected<std::optional<AppcastRelease>, QString> AppcastReader::newestRelease(const QByteArray& document)
{
    if (document.trimmed().isEmpty())
        return std::unexpected(QCoreApplication::translate("AppcastReader", "更新信息是空的"));
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return std::unexpected(xmlError(reader));
    if (!isPlainElement(reader, u"rss"))
        return std::unexpected(QCoreApplication::translate("AppcastReader", "更新信息不是 RSS 订阅（根元素是 <%1>）")
                                   .arg(reader.qualifiedName()));

    // Left unset until a channel is seen, which separates a feed without a channel, an error, from
    // a channel without items, a valid empty answer. Further channels are skipped.
    std::optional<QList<ItemFields>> items;
    while (reader.readNextStartElement()) {
        if (isPlainElement(reader, u"channel") && !items)
            items = readChannel(reader);
        else
            reader.skipCurrentElement();
    }
    // Reading on to the end catches a document that breaks off after the channel.
    while (!reader.atEnd())
        reader.readNext();
    // Comes before the missing-channel test, so a document cut off early is reported as broken XML
    // and not as lacking a channel.
    if (reader.hasError())
        return std::unexpected(xmlError(reader));
    if (!items)
        return std::unexpected(QCoreApplication::translate("AppcastReader", "更新信息缺少 <channel> 元素"));

    std::optional<AppcastRelease> newest;
    for (const ItemFields& item : *items) {
        const std::optional<AppcastRelease> release = item.release();
        // The build decides, not the order in the feed or the displayed version; unusable items
        // are passed over.
        if (release && (!newest || QuorvelVersionComparator::isNewer(release->build, newest->build)))
            newest = release;
    }
    // Items that are all unusable make an error, while an empty channel returns success with no
    // release.
    if (!items->isEmpty() && !newest)
        return std::unexpected(
            QCoreApplication::translate("AppcastReader", "更新信息中没有可用的版本（每个条目都缺少版本号或下载页面）"));
    return newest;
}

} // namespace quorvel
