/*
 * Checks the rule that decides from successive sizes and modification times whether a file has
 * settled. The tracker has no clock of its own: the caller passes the time with each observation.
 * An observation that differs from the stored one replaces it and restarts the quiet interval,
 * while an equal one leaves the state alone and is judged by the time passed since the last
 * activity. Most cases use made-up values; the last takes real snapshots through the scanner to
 * show that they are fine enough for this comparison.
 */
#include "monitoring/FileFinalizationTracker.h"
#include "MonitoringTestSupport.h"

#include "core/FileCandidateScanner.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

namespace quorvel {
namespace {

using test::at;

TEST(FileFinalizationTrackerTest, ObservationTable)
{
    // Seconds and nanoseconds. The two later stamps share the same second and differ by one
    // millisecond and by a single nanosecond.
    const FileTimestamp modified{1'700'000'000, 500'000'000};
    const FileTimestamp millisecondLater{1'700'000'000, 501'000'000};
    const FileTimestamp nanosecondLater{1'700'000'000, 500'000'001};
    // The values are quiet interval, size, modification time and last activity, so both trackers
    // can be quiet from 10.0 + 2.0 = 12.0 on.
    const FileFinalizationTracker present{at(2.0), 100, modified, at(10.0)};
    const FileFinalizationTracker absent{at(2.0), std::nullopt, std::nullopt, at(10.0)};
    struct Row
    {
        const char* name;
        FileFinalizationTracker tracker;
        std::optional<quint64> size;
        std::optional<FileTimestamp> time;
        double atSeconds;
        FileFinalizationObservation expected;
        bool stored; // the observation became the tracker's new state
    };
    // The rows at 500.0 are far past the interval, so a waiting result there can come from the
    // change alone. A size of 0 after an absent one is a change as well, as an empty file is not a
    // missing value. Two absent observations count as equal and can become quiet.
    const std::vector<Row> rows{
        {"unchanged, just short of the interval", present, 100, modified, 11.999, FileFinalizationObservation::waiting,
         false},
        {"unchanged, exactly the interval", present, 100, modified, 12.0, FileFinalizationObservation::quiet, false},
        {"unchanged, long after", present, 100, modified, 500.0, FileFinalizationObservation::quiet, false},
        {"size grew", present, 101, modified, 500.0, FileFinalizationObservation::waiting, true},
        {"time moved by a millisecond", present, 100, millisecondLater, 500.0, FileFinalizationObservation::waiting,
         true},
        {"time moved by a nanosecond", present, 100, nanosecondLater, 500.0, FileFinalizationObservation::waiting,
         true},
        {"size vanished after being present", present, std::nullopt, modified, 500.0,
         FileFinalizationObservation::waiting, true},
        {"time vanished after being present", present, 100, std::nullopt, 500.0, FileFinalizationObservation::waiting,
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
        // observe() alters the tracker, so it works on a copy and the row's original stays
        // available for the comparison below.
        FileFinalizationTracker tracker = row.tracker;
        EXPECT_EQ(tracker.observe(row.size, row.time, at(row.atSeconds)), row.expected);
        // After a change the whole state is the observation with its time as last activity;
        // otherwise nothing may move, not even when the answer is quiet. For "size grew" that
        // means size 101 and activity 500.0.
        const FileFinalizationTracker expected =
            row.stored ? FileFinalizationTracker{row.tracker.quietInterval, row.size, row.time, at(row.atSeconds)}
                       : row.tracker;
        EXPECT_EQ(tracker, expected);
    }
}

TEST(FileFinalizationTrackerTest, QuietIntervalRestartsAtTheLastChange)
{
    const FileTimestamp modified{1'700'000'000, 0};
    FileFinalizationTracker tracker{at(2.0), 10, modified, at(0.0)};
    // The size goes from 10 to 20, so the interval restarts at 1.5. At 3.0 only 1.5 seconds have
    // passed, although 3.0 have since the tracker was made; at 3.5 it is 2.0 and quiet.
    EXPECT_EQ(tracker.observe(20, modified, at(1.5)), FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.observe(20, modified, at(3.0)), FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.observe(20, modified, at(3.5)), FileFinalizationObservation::quiet);
    // Raising the activity uptime (a monitor event) pushes quietness out again.
    tracker.lastActivityUptime = at(3.4);
    // Counted from 3.4, 5.0 gives 1.6 seconds and 5.4 gives 2.0. The earlier quiet answer is not
    // remembered.
    EXPECT_EQ(tracker.observe(20, modified, at(5.0)), FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.observe(20, modified, at(5.4)), FileFinalizationObservation::quiet);
}

// Sets access and modification time to the same value, on a link itself if the path is one. A
// failed ASSERT ends this helper only; the caller goes on.
void setModificationTime(const QString& path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PosixPath::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A downloader that rewrites a file with the same size within one millisecond has still changed it:
// the snapshots the pipeline takes must tell the two observations apart, or the file could be
// filed while it is being written.
TEST(FileFinalizationTrackerTest, RewriteWithinOneMillisecondIsAChange)
{
    test::TemporaryTree tree;
    const QString path = tree.writeFile(QStringLiteral("download.bin"), QByteArray(4096, 'a'));
    const FileCandidateScanner scanner;
    setModificationTime(path, 1'700'000'000, 123'000'100);
    const auto first = scanner.snapshot(path);
    ASSERT_TRUE(first.has_value());
    // With coarser times both snapshots could carry the same stamp and the test would fail for a
    // reason outside the tracker, so it is skipped.
    if (first->modificationTimestamp != FileTimestamp{1'700'000'000, 123'000'100})
        GTEST_SKIP() << "this file system does not keep nanosecond modification times";
    // Moves the time by 800 nanoseconds within the same millisecond and leaves the 4096 bytes
    // alone, so nothing but the fine part of the time can reveal the change.
    setModificationTime(path, 1'700'000'000, 123'000'900);
    const auto second = scanner.snapshot(path);
    ASSERT_TRUE(second.has_value());

    // Stored dates keep whole milliseconds and cannot show the difference.
    EXPECT_EQ(first->modificationDate, second->modificationDate);
    EXPECT_NE(*first, *second);
    FileFinalizationTracker tracker{at(2.0), first->size, first->modificationTimestamp, at(0.0)};
    // Five seconds exceed the interval of two, so a comparison in whole milliseconds would answer
    // quiet here.
    EXPECT_EQ(tracker.observe(second->size, second->modificationTimestamp, at(5.0)),
              FileFinalizationObservation::waiting);
    EXPECT_EQ(tracker.lastActivityUptime, at(5.0));
    // Unchanged from then on, the file settles as usual.
    EXPECT_EQ(tracker.observe(second->size, second->modificationTimestamp, at(7.0)),
              FileFinalizationObservation::quiet);
}

} // namespace
} // namespace quorvel
