#include "services/QuorvelExternalAction.h"
#include "services/QuorvelDisplayIdentity.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A plain std::nullopt in a row fills the outer optional and means the link is refused. An
// accepted link that names no display needs a typed empty inner optional, which is what noDisplay
// provides.
struct UrlRow
{
    QString url;
    std::optional<std::optional<QString>> action; // outer: accepted; inner: the display
};

TEST(QuorvelExternalAction, ParsesOnlyTheStrictForms)
{
    // The longest identifier allowed. The row that appends one more letter reaches 129 and must be
    // refused, so both sides of the limit are covered.
    const QString maximal(128, u'a');
    const std::optional<QString> noDisplay;
    const QList<UrlRow> rows{
        // Accepted.
        {u"quorvel://open-today-folder"_s, noDisplay},
        {u"QUORVEL://OPEN-TODAY-FOLDER?display-id=DELL-U2720Q_4"_s, u"DELL-U2720Q_4"_s},
        {u"quorvel://open-today-folder?display-id=%E6%98%BE%E7%A4%BA%E5%99%A8"_s, u"显示器"_s},
        {u"quorvel://open-today-folder?display-id=runtime-2"_s, u"runtime-2"_s},
        {u"quorvel://open-today-folder?display-id="_s + maximal, maximal},
        // Refused.
        {u"quorvel://open-today-folder/"_s, std::nullopt},
        {u"quorvel://open-today-folder/x"_s, std::nullopt},
        {u"quorvel://open-today-folder#top"_s, std::nullopt},
        {u"quorvel://open-today-folder#"_s, std::nullopt},
        {u"quorvel://open-today-folder?"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id="_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id=a&display-id=b"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id=a&other=b"_s, std::nullopt},
        {u"quorvel://open-today-folder?Display-ID=a"_s, std::nullopt},
        {u"quorvel://open-today-folder?display=a"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id=a.b"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id=a%20b"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id=a%26x"_s, std::nullopt},
        {u"quorvel://open-today-folder?display-id="_s + maximal + u'a', std::nullopt},
        {u"quorvel://open-today-folders"_s, std::nullopt},
        {u"quorvel://user@open-today-folder"_s, std::nullopt},
        {u"quorvel://open-today-folder:80"_s, std::nullopt},
        {u"quorvel:open-today-folder"_s, std::nullopt},
        {u"https://open-today-folder"_s, std::nullopt},
        {u"open-today-folder"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const UrlRow& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        const auto parsed = QuorvelExternalAction::fromText(row.url);
        // Must be an ASSERT: the block below dereferences row.action whenever parsing succeeded,
        // and that is valid only if the row expected success too.
        ASSERT_EQ(parsed.has_value(), row.action.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->targetDisplayID(), *row.action);
            EXPECT_EQ(QuorvelExternalAction::fromUrl(parsed->url()), parsed) << "the URL round-trips";
        }
    }
}

TEST(QuorvelExternalAction, DisplayIdentifiersAreLettersMarksNumbersDashAndUnderscore)
{
    // The limit counts UTF-8 bytes, not characters. U+00E9 takes two bytes, so 64 of them make 128
    // and pass, while 65 make 130 and fail.
    const QList<std::pair<QString, bool>> rows{
        {QString(128, u'x'), true},
        {QString(129, u'x'), false},
        {QString(64, QChar(0x00e9)), true}, // 128 bytes in UTF-8
        {QString(65, QChar(0x00e9)), false},
        {u"e\u0301-\u0663_"_s, true}, // a combining mark and an Arabic-Indic digit
        {u"a.b"_s, false},
        {u"a b"_s, false},
        {u"a/b"_s, false},
        {u"a+b"_s, false},
        {u""_s, false},
        {QString(QChar(0xd800)), false}, // a lone surrogate is no scalar
    };
    for (const auto& [text, valid] : rows) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(QuorvelExternalAction::isValidDisplayID(text), valid);
    }
}

TEST(QuorvelExternalAction, EqualActionsCollapseInASet)
{
    // Five actions with two repeated pairs leave three: no display, "a" and "b". This needs
    // equality and hashing to agree, and an action without a display to differ from one that names
    // a display.
    const QSet<QuorvelExternalAction> pending{
        QuorvelExternalAction::openTodayFolder(), QuorvelExternalAction::openTodayFolder(),
        QuorvelExternalAction::openTodayFolder(u"a"_s), QuorvelExternalAction::openTodayFolder(u"a"_s),
        QuorvelExternalAction::openTodayFolder(u"b"_s)};
    EXPECT_EQ(pending.size(), 3);
}

TEST(QuorvelDisplayIdentity, IdentifiersAreWhatTheUrlParserAccepts)
{
    struct Row
    {
        QString serial;
        QString name;
        qsizetype index;
        QString identifier;
    };
    // The serial is tried first, then the name, then "runtime-" with the index. Refused characters
    // are dropped before a source is judged empty: "..." leaves nothing and gives way to the name,
    // and "::" does the same and ends as runtime-3. Long values are cut to 128 bytes without
    // splitting a character, so 70 times U+00E9 (140 bytes) becomes 64 of them.
    const QList<Row> rows{
        {u"CN0ABC123"_s, u"DP-1"_s, 0, u"CN0ABC123"_s},
        {QString(), u"DP-1"_s, 1, u"DP-1"_s},
        {u"  SN 12.34/56 "_s, u"DP-1"_s, 0, u"SN123456"_s},
        {u"..."_s, u"HDMI-A-1"_s, 2, u"HDMI-A-1"_s},
        {QString(), u"eDP 1 (built-in)"_s, 0, u"eDP1built-in"_s},
        {QString(), u"::"_s, 3, u"runtime-3"_s},
        {QString(), QString(), 0, u"runtime-0"_s},
        {QString(200, u'Z'), QString(), 0, QString(128, u'Z')},
        {QString(70, QChar(0x00e9)), QString(), 0, QString(64, QChar(0x00e9))}, // whole characters only
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.serial + u'|' + row.name).toStdString());
        const QString identifier = QuorvelDisplayIdentity::identifier(row.serial, row.name, row.index);
        EXPECT_EQ(identifier, row.identifier);
        // Holds for all sources, the runtime fallback included; otherwise a link built for that
        // display would be refused when it comes back.
        EXPECT_TRUE(QuorvelExternalAction::isValidDisplayID(identifier));
        // Goes through the URL form because non-ASCII identifiers may be percent-encoded there and
        // must come back unchanged.
        const auto action = QuorvelExternalAction::fromUrl(QuorvelExternalAction::openTodayFolder(identifier).url());
        ASSERT_TRUE(action.has_value());
        EXPECT_EQ(action->targetDisplayID(), identifier);
    }
}

} // namespace
} // namespace quorvel
