/*
 * Checks the text form of an ArchiveDay, its JSON form built on that text, and how an instant is
 * assigned to a day. Parsing and encoding are held to be exact inverses, so text that encoded()
 * would not produce is refused. The day of an instant depends on the calendar's time zone, with
 * UTC as the fallback for a zone without data.
 */
#include "core/ArchiveDay.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ArchiveDayTest, ParsesOnlyExactIdentifiersOfExistingDays)
{
    const struct
    {
        // UTF-16 literals allow the row with U+0663, a digit outside ASCII, which must not count
        // as 3.
        const char16_t* text;
        bool parses;
    } rows[] = {
        {u"2024-02-29", true},       {u"2023-02-29", false},  {u"2024-04-31", false},
        {u"2024-13-01", false},      {u"2024-00-10", false},  {u"0000-01-01", false},
        {u"0001-01-01", true},       {u"9999-12-31", true},   {u"2024-5-03", false},
        {u"2024/05/03", false},      {u" 2024-05-03", false}, {u"2024-05-03 ", false},
        {u"2024-05-0\u0663", false}, {u"+024-05-03", false},  {u"", false},
        {u"2024-05-030", false},
    };
    for (const auto& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        SCOPED_TRACE(text.toStdString());
        const auto day = ArchiveDay::fromEncoded(text);
        EXPECT_EQ(day.has_value(), row.parses);
        if (day) {
            EXPECT_EQ(day->encoded(), text);
        }
    }
}

TEST(ArchiveDayTest, EncodesWithFixedWidths)
{
    // The inner parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ((ArchiveDay{7, 3, 9}.encoded()), QStringLiteral("0007-03-09"));
    EXPECT_EQ((ArchiveDay{999, 12, 31}.encoded()), QStringLiteral("0999-12-31"));
    EXPECT_EQ((ArchiveDay{2024, 5, 3}.encoded()), QStringLiteral("2024-05-03"));
    EXPECT_EQ((ArchiveDay{2024, 11, 3}.monthComponent()), QStringLiteral("11"));
}

TEST(ArchiveDayTest, SerialisesAsTextAndRejectsInvalidText)
{
    const ArchiveDay day{2024, 5, 3};
    EXPECT_EQ(day.toJson(), QJsonValue(QStringLiteral("2024-05-03")));
    EXPECT_EQ(ArchiveDay::fromJson(day.toJson()), day);

    const auto invalid = ArchiveDay::fromJson(QJsonValue(QStringLiteral("2024-02-30")));
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error(), QStringLiteral("Expected a valid calendar date encoded as YYYY-MM-DD."));
    // A JSON number is refused even though its digits spell a date.
    EXPECT_FALSE(ArchiveDay::fromJson(QJsonValue(20240503)).has_value());
}

TEST(ArchiveDayTest, TakesTheDayOfTheCalendarsTimeZone)
{
    const QDateTime instant(QDate(2024, 3, 10), QTime(3, 30), QTimeZone::utc());
    // 03:30 UTC is 22:30 on the 9th in New York and 11:30 on the 10th in Shanghai.
    EXPECT_EQ(ArchiveDay::fromDate(instant, ArchiveCalendar(QTimeZone("America/New_York"))), (ArchiveDay{2024, 3, 9}));
    EXPECT_EQ(ArchiveDay::fromDate(instant, ArchiveCalendar(QTimeZone("Asia/Shanghai"))), (ArchiveDay{2024, 3, 10}));
}

TEST(ArchiveDayTest, AZoneWithoutDataCountsDaysInUtc)
{
    // What a system without tzdata reports as its zone.
    const ArchiveCalendar calendar{QTimeZone(QByteArrayLiteral("No/Such_Zone"))};
    // At 23:30 UTC a zone one hour east would already give the 11th.
    const QDateTime instant(QDate(2024, 3, 10), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(ArchiveDay::fromDate(instant, calendar), (ArchiveDay{2024, 3, 10}));
    EXPECT_EQ(calendar.startOfNextDay(QDate(2024, 3, 10)),
              QDateTime(QDate(2024, 3, 11), QTime(0, 0), QTimeZone::utc()));
}

} // namespace
} // namespace quorvel
