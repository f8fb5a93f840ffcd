/*
 * Checks how a day's distance from a reference day, together with its year, decides the folder
 * path it is archived under. The table test drives the full route, and the other two tests probe
 * the day distance behind it, at clock changes and for a date that does not exist. Every test runs
 * once per time zone listed at the end, with a fresh router for that zone.
 */
#include "core/ArchivePathRouter.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

// The parse result is dereferenced unchecked, so the text must be a real date in year-month-day
// form.
ArchiveDay day(const char* text)
{
    return *ArchiveDay::fromEncoded(QString::fromLatin1(text));
}

// The same routes must hold whatever the user's time zone, daylight-saving zones included.
class ArchivePathRouterTest : public ::testing::TestWithParam<const char*>
{
protected:
    ArchivePathRouter router{ArchiveCalendar(QTimeZone(GetParam()))};
};

TEST_P(ArchivePathRouterTest, RoutesByDistanceAndYear)
{
    // An unknown zone name gives an invalid QTimeZone, so stop here before the rows run against
    // it.
    ASSERT_TRUE(router.calendar().timeZone().isValid());
    // The window is 14 days either way: June 6 to June 20 is 14 and stays recent, June 5 is 15 and
    // gains a month folder. A different year wins over closeness, so December 31 seen from January
    // 2 gets all three levels.
    const struct
    {
        const char* day;
        const char* reference;
        ArchiveHierarchy hierarchy;
        const char* path;
    } rows[] = {
        {"2024-06-20", "2024-06-20", ArchiveHierarchy::recentDay, "Day 2024-06-20"},
        {"2024-06-06", "2024-06-20", ArchiveHierarchy::recentDay, "Day 2024-06-06"},
        {"2024-06-05", "2024-06-20", ArchiveHierarchy::monthAndDay, "Month 2024-06/Day 2024-06-05"},
        {"2024-07-01", "2024-06-20", ArchiveHierarchy::recentDay, "Day 2024-07-01"},
        {"2024-07-05", "2024-06-20", ArchiveHierarchy::monthAndDay, "Month 2024-07/Day 2024-07-05"},
        {"2024-12-31", "2025-01-02", ArchiveHierarchy::yearMonthAndDay, "Year 2024/Month 2024-12/Day 2024-12-31"},
        {"2025-01-01", "2024-12-31", ArchiveHierarchy::yearMonthAndDay, "Year 2025/Month 2025-01/Day 2025-01-01"},
        // A daylight-saving change inside the window does not stretch it.
        {"2024-03-01", "2024-03-15", ArchiveHierarchy::recentDay, "Day 2024-03-01"},
        {"2024-10-20", "2024-11-03", ArchiveHierarchy::recentDay, "Day 2024-10-20"},
        {"2024-10-19", "2024-11-03", ArchiveHierarchy::monthAndDay, "Month 2024-10/Day 2024-10-19"},
        {"0999-02-03", "0999-05-03", ArchiveHierarchy::monthAndDay, "Month 0999-02/Day 0999-02-03"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.day) + " from " + row.reference);
        const ArchiveRoute route = router.route(day(row.day), day(row.reference));
        EXPECT_EQ(route.sourceDay, day(row.day));
        EXPECT_EQ(route.hierarchy, row.hierarchy);
        EXPECT_EQ(route.relativePath(), QString::fromLatin1(row.path));
    }
}

TEST_P(ArchivePathRouterTest, ConsecutiveDaysAcrossDaylightSavingAreOneDayApart)
{
    // Spring and autumn changes of both hemispheres.
    const char* pairs[][2] = {{"2024-03-09", "2024-03-10"}, {"2024-03-30", "2024-03-31"}, {"2024-11-02", "2024-11-03"},
                              {"2024-10-26", "2024-10-27"}, {"2024-04-06", "2024-04-07"}, {"2024-10-05", "2024-10-06"}};
    // The clocks change on the second date, so noon to noon can last 23 hours, which whole 24-hour
    // division would turn into 0 days.
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair[0]) + " - " + pair[1]);
        EXPECT_EQ(router.naturalDayDistance(day(pair[0]), day(pair[1])), 1);
        EXPECT_EQ(router.naturalDayDistance(day(pair[1]), day(pair[0])), 1);
    }
}

TEST_P(ArchivePathRouterTest, UnrepresentableDayCountsAsFarAway)
{
    // Filled in directly because day() needs a real date. The maximum distance falls outside the
    // window, and the equal years then select the month level.
    const ArchiveDay impossible{2024, 2, 30};
    EXPECT_EQ(router.naturalDayDistance(impossible, day("2024-02-28")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(router.route(impossible, day("2024-02-28")).hierarchy, ArchiveHierarchy::monthAndDay);
}

INSTANTIATE_TEST_SUITE_P(TimeZones, ArchivePathRouterTest,
                         ::testing::Values("UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney",
                                           "Australia/Lord_Howe", "Asia/Shanghai"));

} // namespace
} // namespace quorvel
