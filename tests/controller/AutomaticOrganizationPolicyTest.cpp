/*
 * Checks how files are assigned to an archive day, with tables of wall-clock times in named time
 * zones. The first two tests give a policy a file snapshot, a baseline flag and a moment called
 * now, once in immediate and once in delayed mode. The last asks the resolver for existing files,
 * which works from creation and modification dates alone. Days are compared as text, with "none"
 * for no day.
 */
#include "controller/AutomaticOrganizationPolicy.h"
#include "controller/ExistingFileDateResolver.h"
#include "core/TopLevelFileSnapshot.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Parses the text as a plain date and time and then attaches the zone, so the machine's own time
// zone has no influence. A time that occurs twice, such as 01:30 in New York on 3 November 2024,
// falls on the same day either way.
QDateTime local(const QTimeZone& zone, const char* text)
{
    const QDateTime naive = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    return QDateTime(naive.date(), naive.time(), zone);
}

QString dayText(const std::optional<ArchiveDay>& day)
{
    return day ? day->encoded() : QStringLiteral("none");
}

TEST(AutomaticOrganizationPolicyTest, ImmediateModeFilesUnderTheDayOfNowUnlessBaseline)
{
    struct Row
    {
        const char* zone;
        const char* now;
        bool baseline;
        const char* expected;
    };
    const Row rows[] = {
        {"Europe/Berlin", "2024-03-30T23:59:59.999", false, "2024-03-30"},
        {"Europe/Berlin", "2024-03-31T00:00:00", false, "2024-03-31"},
        {"Europe/Berlin", "2024-03-31T03:00:00", false, "2024-03-31"}, // first instant after the gap
        {"America/New_York", "2024-11-03T01:30:00", false, "2024-11-03"},
        {"America/New_York", "2024-11-03T23:59:59", false, "2024-11-03"},
        {"Europe/Berlin", "2024-05-01T12:00:00", true, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.now);
        const QTimeZone zone(row.zone);
        ASSERT_TRUE(zone.isValid());
        // The first argument selects the mode: false files at once, true waits for the next day.
        const AutomaticOrganizationPolicy policy(false, ArchiveCalendar(zone));
        TopLevelFileSnapshot snapshot;
        // If this date were used, the Berlin rows would give 2001-01-01 and the New York rows
        // 2000-12-31, so a mix-up cannot pass unnoticed.
        snapshot.creationDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()); // ignored
        EXPECT_EQ(dayText(policy.sourceDay(snapshot, row.baseline, local(zone, row.now))).toStdString(), row.expected);
    }
}

// A file is due once now lies on a later calendar day than its date, however many hours have
// passed. One millisecond is enough from 23:59:59.999 to midnight in Berlin. In New York, 00:10 to
// 23:30 on 3 November lasts 24 hours and 20 minutes, yet it is still the same day and gives none.
TEST(AutomaticOrganizationPolicyTest, DelayedModeWaitsForTheNextDayAroundMidnightAndDaylightSaving)
{
    struct Row
    {
        const char* zone;
        const char* now;
        const char* added;
        const char* created;
        const char* modified;
        const char* expected;
    };
    const Row rows[] = {
        // Berlin springs forward at 02:00 on 31 March.
        {"Europe/Berlin", "2024-03-31T12:00:00", "2024-03-30T23:59:00", nullptr, nullptr, "2024-03-30"},
        {"Europe/Berlin", "2024-03-31T12:00:00", "2024-03-31T00:00:00", nullptr, nullptr, "none"},
        {"Europe/Berlin", "2024-03-31T00:00:00", "2024-03-30T23:59:59.999", nullptr, nullptr, "2024-03-30"},
        {"Europe/Berlin", "2024-03-31T03:30:00", nullptr, "2024-03-31T01:59:00", nullptr, "none"},
        // New York falls back at 02:00 on 3 November: that day has 25 hours.
        {"America/New_York", "2024-11-03T23:30:00", "2024-11-03T00:10:00", nullptr, nullptr, "none"},
        {"America/New_York", "2024-11-04T00:00:00", "2024-11-03T23:59:00", nullptr, nullptr, "2024-11-03"},
        {"America/New_York", "2024-11-03T01:30:00", "2024-11-02T23:59:59", nullptr, nullptr, "2024-11-02"},
        // São Paulo started daylight saving at midnight in 2018: 4 November began at 01:00.
        {"America/Sao_Paulo", "2018-11-04T01:00:00", "2018-11-03T23:59:59", nullptr, nullptr, "2018-11-03"},
        {"America/Sao_Paulo", "2018-11-04T09:00:00", "2018-11-04T01:00:00", nullptr, nullptr, "none"},
        // The first present of added, created, modified decides.
        {"Europe/Berlin", "2024-05-03T10:00:00", nullptr, "2024-05-01T08:00:00", "2024-04-01T08:00:00", "2024-05-01"},
        {"Europe/Berlin", "2024-05-03T10:00:00", nullptr, nullptr, "2024-04-01T08:00:00", "2024-04-01"},
        {"Europe/Berlin", "2024-05-03T10:00:00", "2024-05-03T09:00:00", "2024-05-01T08:00:00", nullptr, "none"},
        {"Europe/Berlin", "2024-05-03T10:00:00", nullptr, nullptr, nullptr, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " now " + row.now);
        const QTimeZone zone(row.zone);
        ASSERT_TRUE(zone.isValid());
        const AutomaticOrganizationPolicy policy(true, ArchiveCalendar(zone));
        TopLevelFileSnapshot snapshot;
        // A null column leaves the date unset, which is what makes the policy fall through to the
        // next one.
        if (row.added)
            snapshot.addedToDirectoryDate = local(zone, row.added);
        if (row.created)
            snapshot.creationDate = local(zone, row.created);
        if (row.modified)
            snapshot.modificationDate = local(zone, row.modified);
        // The baseline flag changes nothing in delayed mode.
        for (bool baseline : {false, true}) {
            EXPECT_EQ(dayText(policy.sourceDay(snapshot, baseline, local(zone, row.now))).toStdString(), row.expected);
        }
    }
}

TEST(ExistingFileDateResolverTest, UsesCreationThenModificationInTheCalendarsZone)
{
    // This instant is 00:30 on 31 March in Berlin (UTC+1, before the change that night) and 19:30
    // on 30 March in New York (UTC-4), so the two resolvers must disagree about the day.
    const QDateTime instant(QDate(2024, 3, 30), QTime(23, 30), QTimeZone::utc());
    const ExistingFileDateResolver berlin(ArchiveCalendar(QTimeZone("Europe/Berlin")));
    const ExistingFileDateResolver newYork(ArchiveCalendar(QTimeZone("America/New_York")));
    // An earlier date, so taking the older of the two instead of the creation date would show up
    // as 2020-01-02.
    const QDateTime older(QDate(2020, 1, 2), QTime(12, 0), QTimeZone::utc());

    EXPECT_EQ(dayText(berlin.archiveDay(instant, older)), QStringLiteral("2024-03-31"));
    EXPECT_EQ(dayText(newYork.archiveDay(instant, older)), QStringLiteral("2024-03-30"));
    EXPECT_EQ(dayText(berlin.archiveDay(std::nullopt, older)), QStringLiteral("2020-01-02"));
    EXPECT_EQ(dayText(berlin.archiveDay(std::nullopt, std::nullopt)), QStringLiteral("none"));
    EXPECT_EQ(ExistingFileDateResolver::missingDatesMessage(), QStringLiteral("无法读取文件创建日期或修改日期。"));
}

} // namespace
} // namespace quorvel
