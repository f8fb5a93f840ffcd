#include "controller/MidnightRefresh.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

QDateTime utc(const char* text)
{
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    EXPECT_TRUE(moment.isValid()) << text;
    return moment;
}

TEST(MidnightRefreshTest, RefreshFollowsTheNextStartOfDayInTheZone)
{
    // Instants are written in UTC so repeated local hours are unambiguous; local times in comments.
    struct Row
    {
        const char* name;
        const char* zone;
        const char* now;
        const char* expected;
    };
    const Row rows[] = {
        {"ordinary day", "Europe/Berlin", "2026-06-10T13:00:00Z", "2026-06-10T22:00:00.250Z"},
        // 23:30 CET on the eve of the spring change: midnight comes before the gap.
        {"eve of the spring change", "Europe/Berlin", "2026-03-28T22:30:00Z", "2026-03-28T23:00:00.250Z"},
        // 12:00 CEST on the 23-hour day: the next midnight is already in summer time.
        {"23-hour day", "Europe/Berlin", "2026-03-29T10:00:00Z", "2026-03-29T22:00:00.250Z"},
        // 01:30 CEST, before the hour repeats: 25 hours remain of the day.
        {"25-hour day, before the repeat", "Europe/Berlin", "2026-10-24T23:30:00Z", "2026-10-25T23:00:00.250Z"},
        // 02:30 CET, the second pass through the repeated hour.
        {"25-hour day, repeated hour", "Europe/Berlin", "2026-10-25T01:30:00Z", "2026-10-25T23:00:00.250Z"},
        // 15:00 on 10 September; 11 September has no midnight and begins at 01:00 -03.
        {"eve of a day without midnight", "America/Santiago", "2022-09-10T19:00:00Z", "2022-09-11T04:00:00.250Z"},
        // Noon of the day that began at 01:00: the next day begins at midnight again.
        {"day that began at one", "America/Santiago", "2022-09-11T15:00:00Z", "2022-09-12T03:00:00.250Z"},
        // 23:30 -03 on 1 April, before the clocks go back to 23:00 -04: the day lasts 90 minutes more.
        {"hour repeated before midnight", "America/Santiago", "2023-04-02T02:30:00Z", "2023-04-02T04:00:00.250Z"},
        // 01:30 on 11 June in India while it is still 10 June in UTC.
        {"zone ahead of UTC", "Asia/Kolkata", "2026-06-10T20:00:00Z", "2026-06-11T18:30:00.250Z"},
        // 23:59:59.5 CEST: half a second plus the margin is under the minimum delay.
        {"just before midnight", "Europe/Berlin", "2026-06-10T21:59:59.500Z", "2026-06-10T22:00:00.500Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QTimeZone zone(row.zone);
        ASSERT_TRUE(zone.isValid()) << row.zone;
        const QDateTime moment = midnightRefreshMoment(utc(row.now), zone);
        EXPECT_EQ(moment.toUTC().toString(Qt::ISODateWithMs).toStdString(), row.expected);
        EXPECT_GE(utc(row.now).msecsTo(moment), 1000);
    }
}

TEST(MidnightRefreshTest, ClockAlreadyPastTheBoundaryWaitsTheMinimumDelay)
{
    const QTimeZone berlin("Europe/Berlin");
    struct Row
    {
        const char* dayReference;
        const char* now;
        const char* expected;
    };
    const Row rows[] = {
        // The day was taken at 23:59:59.9 CEST; by the second reading the boundary has passed.
        {"2026-06-10T21:59:59.900Z", "2026-06-10T22:00:00.200Z", "2026-06-10T22:00:01.200Z"},
        {"2026-06-10T21:59:59.900Z", "2026-06-10T22:00:05Z", "2026-06-10T22:00:06.000Z"},
        // A reading from the previous evening, refreshed long after: never a moment in the past.
        {"2026-06-09T18:00:00Z", "2026-06-10T09:00:00Z", "2026-06-10T09:00:01.000Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.now);
        const QDateTime moment = midnightRefreshMoment(utc(row.dayReference), utc(row.now), berlin);
        EXPECT_EQ(moment.toUTC().toString(Qt::ISODateWithMs).toStdString(), row.expected);
    }
}

TEST(MidnightRefreshTest, ZoneWithoutDaysFallsBackToTwentyFourHours)
{
    const QDateTime now = utc("2026-06-10T12:00:00Z");
    const QDateTime moment = midnightRefreshMoment(now, QTimeZone());
    EXPECT_EQ(moment.toUTC().toString(Qt::ISODateWithMs).toStdString(), "2026-06-11T12:00:00.250Z");
}

} // namespace
} // namespace quorvel
