#include "monitoring/FileFinalizationTracker.h"
#include "MonitoringTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

using test::at;

TEST(FileFinalizationTrackerTest, ObservationTable)
{
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    const QDateTime later = modified.addMSecs(1);
    const FileFinalizationTracker present{at(2.0), 100, modified, at(10.0)};
    const FileFinalizationTracker absent{at(2.0), std::nullopt, std::nullopt, at(10.0)};
    struct Row
    {
        const char* name;
        FileFinalizationTracker tracker;
        std::optional<quint64> size;
        std::optional<QDateTime> date;
        double atSeconds;
        FileFinalizationObservation expected;
        bool stored; // the observation became the tracker's new state
    };
    const std::vector<Row> rows{
        {"unchanged, just short of the interval", present, 100, modified, 11.999, FileFinalizationObservation::waiting,
         false},
        {"unchanged, exactly the interval", present, 100, modified, 12.0, FileFinalizationObservation::quiet, false},
        {"unchanged, long after", present, 100, modified, 500.0, FileFinalizationObservation::quiet, false},
        {"size grew", present, 101, modified, 500.0, FileFinalizationObservation::waiting, true},
        {"date moved by a millisecond", present, 100, later, 500.0, FileFinalizationObservation::waiting, true},
        {"size vanished after being present", present, std::nullopt, modified, 500.0,
         FileFinalizationObservation::waiting, true},
        {"date vanished after being present", present, 100, std::nullopt, 500.0, FileFinalizationObservation::waiting,
         true},
        {"size appeared after being absent", absent, 0, std::nullopt, 500.0, FileFinalizationObservation::waiting,
         true},
        {"both absent twice, exactly the interval", absent, std::nullopt, std::nullopt, 12.0,
         FileFinalizationObservation::quiet, false},
        {"both absent twice, too early", absent, std::nullopt, std::nullopt, 11.0, FileFinalizationObservation::waiting,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileFinalizationTracker tracker = row.tracker;
        EXPECT_EQ(tracker.observe(row.size, row.date, at(row.atSeconds)), row.expected);
        const FileFinalizationTracker expected =
            row.stored ? FileFinalizationTracker{row.tracker.quietInterval, row.size, row.date, at(row.atSeconds)}
                       : row.tracker;
        EXPECT_EQ(tracker, expected);
    }
}

TEST(FileFinalizationTrackerTest, QuietIntervalRestartsAtTheLastChange)
{
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    FileFinalizationTracker tracker{at(2.0), 10, modified, at(0.0)};
    EXPECT_EQ(tracker.observe(20, modified, at(1.5)), FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.observe(20, modified, at(3.0)), FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.observe(20, modified, at(3.5)), FileFinalizationObservation::quiet);
    // Raising the activity uptime (a monitor event) pushes quietness out again.
    tracker.lastActivityUptime = at(3.4);
    EXPECT_EQ(tracker.observe(20, modified, at(5.0)), FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.observe(20, modified, at(5.4)), FileFinalizationObservation::quiet);
}

} // namespace
} // namespace quorvel
