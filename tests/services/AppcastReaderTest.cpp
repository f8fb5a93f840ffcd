/*
 * Checks how AppcastReader::newestRelease turns an RSS document into a release. The result has two
 * layers: an error text when the document is not a usable feed, and, on success, an optional that
 * is empty when the channel lists no items. The feed() helper wraps item fragments in a complete
 * document, while some error rows pass raw bytes so that the outer structure itself can be wrong.
 */
#include "services/AppcastReader.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Declares the sparkle prefix on the root element, which the item fragments rely on: the
// "undeclared prefix" row further down shows that the same elements without it are rejected as
// invalid XML.
QByteArray feed(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Quorvel</title>
)" + items +
           R"(
  </channel>
</rss>
)";
}

TEST(AppcastReader, picksTheNewestUsableItemWhereverItsVersionIsWritten)
{
    struct Row
    {
        const char* what;
        QByteArray items;
        AppcastRelease expected;
    };
    // Builds are compared part by part as numbers: among 1.9, 1.10 and 1.2 the second wins because
    // 10 is greater than 9, even though the first item shows "9.9". In the last row, build 500
    // loses for its ftp link and the next item for having no build, which leaves 300.
    const QList<Row> rows{
        {"version elements and link",
         R"(<item><title>1.2</title><link>https://example.org/quorvel/1.2</link>
              <sparkle:version>120</sparkle:version><sparkle:shortVersionString>1.2</sparkle:shortVersionString></item>)",
         {u"1.2"_s, u"120"_s, QUrl(u"https://example.org/quorvel/1.2"_s)}},
        {"enclosure attributes, page from the enclosure",
         R"(<item><enclosure url="https://example.org/q_1.3.deb" length="10" type="application/octet-stream"
              sparkle:version="130" sparkle:shortVersionString="1.3"/></item>)",
         {u"1.3"_s, u"130"_s, QUrl(u"https://example.org/q_1.3.deb"_s)}},
        {"elements win over enclosure attributes; link over enclosure",
         R"(<item><enclosure url="https://example.org/x.deb" sparkle:version="1" sparkle:shortVersionString="0.1"/>
              <sparkle:version>140</sparkle:version><sparkle:shortVersionString>1.4</sparkle:shortVersionString>
              <link>http://example.org/1.4</link></item>)",
         {u"1.4"_s, u"140"_s, QUrl(u"http://example.org/1.4"_s)}},
        {"no shown version: the build is shown",
         R"(<item><link>https://example.org/r</link><sparkle:version> 2.0.1 </sparkle:version></item>)",
         {u"2.0.1"_s, u"2.0.1"_s, QUrl(u"https://example.org/r"_s)}},
        {"newest by build, not by position or shown text",
         R"(<item><link>https://example.org/9</link><sparkle:version>1.9</sparkle:version>
              <sparkle:shortVersionString>9.9</sparkle:shortVersionString></item>
            <item><link>https://example.org/10</link><sparkle:version>1.10</sparkle:version>
              <sparkle:shortVersionString>1.10</sparkle:shortVersionString></item>
            <item><link>https://example.org/2</link><sparkle:version>1.2</sparkle:version></item>)",
         {u"1.10"_s, u"1.10"_s, QUrl(u"https://example.org/10"_s)}},
        {"unusable items are passed over even when newer",
         R"(<item><link>ftp://example.org/5</link><sparkle:version>500</sparkle:version></item>
            <item><link>https://example.org/6</link></item>
            <item><link>https://example.org/3</link><sparkle:version>300</sparkle:version></item>)",
         {u"300"_s, u"300"_s, QUrl(u"https://example.org/3"_s)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto result = AppcastReader::newestRelease(feed(row.items));
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        // Both layers must hold a value before the double dereference below.
        ASSERT_TRUE(result->has_value());
        EXPECT_EQ(**result, row.expected);
    }
}

TEST(AppcastReader, aFeedWithoutItemsListsNoRelease)
{
    // No items at all is a success without a release; items that are all unusable are an error, as
    // the "no usable item" row below expects.
    const auto result = AppcastReader::newestRelease(feed({}));
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    EXPECT_FALSE(result->has_value());
}

TEST(AppcastReader, aDocumentThatIsNoUsableFeedIsAnErrorSayingWhy)
{
    struct Row
    {
        const char* what;
        QByteArray document;
        QString expectedStart;
    };
    // The cut at 200 bytes falls inside the item, so its elements are never closed. The binary row
    // passes its length of 8 explicitly, because its first byte is zero and a length found by
    // scanning for the terminator would be 0.
    const QList<Row> rows{
        {"empty", {}, u"更新信息是空的"_s},
        {"blank", " \n\t ", u"更新信息是空的"_s},
        {"not XML", "404 Not Found\n", u"更新信息不是有效的 XML（第 1 行"_s},
        {"HTML page", "<html><body>Not found</body></html>", u"更新信息不是 RSS 订阅（根元素是 <html>）"_s},
        {"cut off", feed("<item><sparkle:version>2</sparkle:version>").left(200), u"更新信息不是有效的 XML"_s},
        {"undeclared prefix", "<rss><channel><item><sparkle:version>2</sparkle:version></item></channel></rss>",
         u"更新信息不是有效的 XML"_s},
        {"no channel", "<rss version=\"2.0\"><item/></rss>", u"更新信息缺少 <channel> 元素"_s},
        {"no usable item", feed("<item><title>x</title></item><item><link>https://example.org</link></item>"),
         u"更新信息中没有可用的版本"_s},
        {"binary", QByteArray("\x00\xff\xfe<rss>", 8), u"更新信息不是有效的 XML"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto result = AppcastReader::newestRelease(row.document);
        ASSERT_FALSE(result.has_value());
        // Comparing only the start leaves room for detail after it, such as what follows the line
        // number in the "not XML" row.
        EXPECT_TRUE(result.error().startsWith(row.expectedStart)) << result.error().toStdString();
    }
}

} // namespace
} // namespace quorvel
