/*
 * Runs a recursive inotify folder monitor against a real temporary directory tree and checks the
 * batches of paths and flags it hands out. A typical test prepares folders below m_root, starts a
 * monitor on the shared hub with recorder() as handler, changes the tree, and then lets waitUntil
 * run the event loop until the expected report is in m_batches. Since records are read when the
 * loop runs, a test controls how many changes pile up before the monitor sees the first. Test
 * hooks on the hub lower the watch limit or feed in made-up records for states that are hard to
 * cause. Folder and watch counts are compared along the way to find missing or leaked watches.
 */
#include "monitoring/DownloadsTreeEventMonitor.h"
#include "monitoring/DirectoryEventMonitor.h"
#include "monitoring/DownloadsTreeEventFlag.h"
#include "monitoring/FileFinalizationMonitor.h"
#include "monitoring/InotifyHub.h"

#include "MonitoringTestSupport.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

namespace Flag = DownloadsTreeEventFlag;
using test::drainEvents;
using test::waitUntil;

// Monitors are locals of the test bodies, so they are destroyed before the fixture's hub and batch
// list. Keep it that way: the handler from recorder() writes into the fixture through a captured
// pointer.
class DownloadsTreeEventMonitorTest : public ::testing::Test
{
protected:
    // The root has to exist before a monitor starts, because start() on a missing path fails with
    // ENOENT.
    DownloadsTreeEventMonitorTest() { m_root = m_tree.makeDirectory(QStringLiteral("Downloads")); }

    // Tests pass 0 when changes should come through without being gathered, and a large value when
    // they must be held back long enough to observe.
    std::unique_ptr<DownloadsTreeEventMonitor> makeMonitor(double latency = 0.35)
    {
        return std::make_unique<DownloadsTreeEventMonitor>(m_hub, m_root, latency);
    }

    // Batches are kept whole and in order of arrival, so a test can look at a single batch as well
    // as at the merged view that reported() gives.
    DownloadsTreeEventMonitor::Handler recorder()
    {
        return [this](const DownloadsTreeChangeEvent& event) { m_batches.push_back(event); };
    }

    // Reported paths are compared with this result as plain strings, so the relative part must
    // have no leading or trailing slash.
    QString at(const QString& relative) const { return m_root + u'/' + relative; }

    // Flags of the path merged over every batch so far; nullopt when it was never reported.
    std::optional<quint32> reported(const QString& path) const
    {
        // The optional keeps "seen with no flags" apart from "not seen". Flags are combined over
        // batches: a path reported as created in one and modified in the next yields both bits, so
        // the result can't tell which batch carried which flag.
        std::optional<quint32> flags;
        for (const auto& batch : m_batches) {
            for (qsizetype index = 0; index < batch.paths.size(); ++index) {
                if (batch.paths[index] == path)
                    flags = flags.value_or(0) | batch.flags[index];
            }
        }
        return flags;
    }

    // With flags left at 0 the mask test is 0 == 0, so a report with whatever flags will do.
    // Otherwise all requested bits must have arrived, possibly over several batches, and extra
    // bits are accepted. A report from earlier in the test satisfies the wait at once.
    bool waitForPath(const QString& path, quint32 flags = 0)
    {
        return waitUntil([&] { return reported(path) && (*reported(path) & flags) == flags; });
    }

    test::TemporaryTree m_tree;
    QString m_root;
    InotifyHub m_hub;
    // Table tests that reuse the same paths from row to row clear this first, or an old report
    // would satisfy the wait of a later row.
    std::vector<DownloadsTreeChangeEvent> m_batches;
};

TEST_F(DownloadsTreeEventMonitorTest, FileCreatedThreeFoldersDeepIsReportedInTheSameBatchAsItsFolders)
{
    auto monitor = makeMonitor();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    EXPECT_EQ(monitor->watchedFolderCount(), 1u);

    // Created in one go, before the monitor reads anything: the watches on b and c come too late for
    // their own records, so only listing each new folder after watching it can find the file.
    m_tree.writeFile(QStringLiteral("Downloads/a/b/c/f.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("a/b/c/f.txt"))));
    // The wait above would also accept a later batch, so looking at the first one is what proves
    // that folders and file came together. If the file arrived in a second batch, indexOf would
    // give -1 here.
    const DownloadsTreeChangeEvent& batch = m_batches.front();
    for (const char* path : {"a", "a/b", "a/b/c"}) {
        SCOPED_TRACE(path);
        const qsizetype index = batch.paths.indexOf(at(QString::fromLatin1(path)));
        ASSERT_GE(index, 0);
        // Masking before comparing requires both bits but tolerates others that were merged in.
        EXPECT_EQ(batch.flags[index] & (Flag::itemCreated | Flag::itemIsDir), Flag::itemCreated | Flag::itemIsDir);
    }
    const qsizetype file = batch.paths.indexOf(at(QStringLiteral("a/b/c/f.txt")));
    ASSERT_GE(file, 0);
    EXPECT_EQ(batch.flags[file] & (Flag::itemCreated | Flag::itemIsFile), Flag::itemCreated | Flag::itemIsFile);
    // An empty batch has the ID 0, so a larger value shows that real event IDs were passed on.
    EXPECT_GT(batch.latestEventID, 0u);
    // The root plus a, a/b and a/b/c.
    EXPECT_EQ(monitor->watchedFolderCount(), 4u);

    // The new folders are followed from now on.
    m_tree.writeFile(QStringLiteral("Downloads/a/b/c/g.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("a/b/c/g.txt")), Flag::itemCreated));
}

TEST_F(DownloadsTreeEventMonitorTest, ItemChangesCarryTheirFlags)
{
    m_tree.writeFile(QStringLiteral("Downloads/day/old.txt"));
    m_tree.writeFile(QStringLiteral("Downloads/day/grow.txt"));
    m_tree.writeFile(QStringLiteral("Downloads/day/before.txt"));
    auto monitor = makeMonitor();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    EXPECT_EQ(monitor->watchedFolderCount(), 2u);

    struct Row
    {
        const char* name;
        std::function<void()> change;
        QString path;
        quint32 flags;
    };
    // The rows share one monitor and one tree, and their order matters. The permission row makes
    // grow.txt read-only, so it has to follow the row that appends to it, and the row for the new
    // name changes nothing because the rename in the row before it produces both reports.
    const std::vector<Row> rows{
        {"created", [&] { m_tree.writeFile(QStringLiteral("Downloads/day/new.txt")); },
         at(QStringLiteral("day/new.txt")), Flag::itemCreated | Flag::itemIsFile},
        {"removed", [&] { QFile::remove(at(QStringLiteral("day/old.txt"))); }, at(QStringLiteral("day/old.txt")),
         Flag::itemRemoved | Flag::itemIsFile},
        {"modified",
         [&] {
             QFile file(at(QStringLiteral("day/grow.txt")));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         },
         at(QStringLiteral("day/grow.txt")), Flag::itemModified | Flag::itemIsFile},
        {"attributes", [&] { QFile::setPermissions(at(QStringLiteral("day/grow.txt")), QFileDevice::ReadOwner); },
         at(QStringLiteral("day/grow.txt")), Flag::itemInodeMetaMod},
        {"renamed, old name",
         [&] {
             // A failing ASSERT inside a lambda leaves just the lambda; the row then carries on
             // and its wait fails as well.
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("day/before.txt")), at(QStringLiteral("day/after.txt"))));
         },
         at(QStringLiteral("day/before.txt")), Flag::itemRenamed | Flag::itemIsFile},
        {"renamed, new name", [] {}, at(QStringLiteral("day/after.txt")), Flag::itemRenamed | Flag::itemIsFile},
        {"symbolic link", [&] { m_tree.makeSymbolicLink(QStringLiteral("Downloads/day/link"), m_root); },
         at(QStringLiteral("day/link")), Flag::itemCreated | Flag::itemIsSymlink},
        {"sub-folder removed",
         [&] {
             // The folder is made and removed before the loop runs, so it can no longer be
             // inspected on disk: that it was a folder has to come from the record.
             m_tree.makeDirectory(QStringLiteral("Downloads/day/sub"));
             QDir().rmdir(at(QStringLiteral("day/sub")));
         },
         at(QStringLiteral("day/sub")), Flag::itemRemoved | Flag::itemIsDir},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        EXPECT_TRUE(waitForPath(row.path, row.flags));
    }
    // Still the root and day: the link to the root is not counted as a folder, and the removed
    // sub-folder has left no entry behind.
    EXPECT_EQ(monitor->watchedFolderCount(), 2u);
}

TEST_F(DownloadsTreeEventMonitorTest, RenamedFolderIsFollowedUnderItsNewNameAndAFolderMovedOutIsReleased)
{
    m_tree.makeDirectory(QStringLiteral("Downloads/x/y"));
    auto monitor = makeMonitor();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    EXPECT_EQ(monitor->watchedFolderCount(), 3u);

    ASSERT_TRUE(test::renamePath(at(QStringLiteral("x")), at(QStringLiteral("z"))));
    // Written before the rename has been read. An inotify watch follows the folder itself and not
    // its path, so the watch on y stays valid, but the monitor must have moved its stored path
    // from x/y to z/y by the time it reports this file.
    m_tree.writeFile(QStringLiteral("Downloads/z/y/inside.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("z/y/inside.txt")), Flag::itemCreated));
    EXPECT_FALSE(reported(at(QStringLiteral("x/y/inside.txt"))));
    EXPECT_TRUE(reported(at(QStringLiteral("x"))));
    EXPECT_EQ(monitor->watchedFolderCount(), 3u);

    // Outside lies next to the root in the same temporary tree, so the root's watch sees the
    // folder leave but not where it went.
    const QString outside = m_tree.path(QStringLiteral("Outside"));
    ASSERT_TRUE(test::renamePath(at(QStringLiteral("z")), outside));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("z")), Flag::itemRenamed | Flag::itemIsDir));
    // The kernel keeps watching a folder that was moved away, so the monitor has to drop the
    // watches on z and z/y itself. The root is left.
    ASSERT_TRUE(waitUntil([&] { return monitor->watchedFolderCount() == 1u; }));

    // Records reach the monitor in order: once the sentinel is in, the write outside was not reported.
    m_tree.writeFile(QStringLiteral("Outside/y/ignored.txt"));
    m_tree.writeFile(QStringLiteral("Downloads/sentinel.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("sentinel.txt"))));
    for (const auto& batch : m_batches) {
        for (const QString& path : batch.paths)
            EXPECT_FALSE(path.contains(QStringLiteral("ignored.txt"))) << path.toStdString();
    }

    // Moving it back brings it under watch again.
    ASSERT_TRUE(test::renamePath(outside, at(QStringLiteral("back"))));
    // The root, back and back/y: the folder inside the returning one must be found too.
    ASSERT_TRUE(waitUntil([&] { return monitor->watchedFolderCount() == 3u; }));
    m_tree.writeFile(QStringLiteral("Downloads/back/y/returned.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("back/y/returned.txt")), Flag::itemCreated));
}

// Every row changes the tree in one burst, before the monitor reads a single record, so the records
// describe states the tree has already left. The monitor must end up watching every folder that is
// there, and where it had to guess, ask for a rescan of that folder.
TEST_F(DownloadsTreeEventMonitorTest, BurstsThatOutrunTheRecordsLeaveEveryFolderWatched)
{
    const QString outside = m_tree.path(QStringLiteral("Outside"));
    struct Row
    {
        const char* name;
        // Nested entries stand for their parents as well: x/inner also creates x.
        QStringList before; // folders below the root when the monitor starts
        std::function<void()> burst;
        QStringList present;   // every folder below the root afterwards
        // An empty list means that no rescan is checked for, not that one would fail the row.
        QStringList rescanned; // folders that must be reported as needing a rescan
    };
    const std::vector<Row> rows{
        {"moved out and back",
         {QStringLiteral("x/inner")},
         [&] {
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("x")), outside));
             ASSERT_TRUE(test::renamePath(outside, at(QStringLiteral("x"))));
         },
         {QStringLiteral("x"), QStringLiteral("x/inner")},
         {QStringLiteral("x")}},
        {"moved out, given a sub-folder and moved back",
         {QStringLiteral("x")},
         [&] {
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("x")), outside));
             // The folder that returns under the old name x now holds a sub-folder it did not have
             // at the start, so restoring the old picture of x would miss x/grown.
             m_tree.makeDirectory(QStringLiteral("Outside/grown"));
             ASSERT_TRUE(test::renamePath(outside, at(QStringLiteral("x"))));
         },
         {QStringLiteral("x"), QStringLiteral("x/grown")},
         {QStringLiteral("x")}},
        {"sub-folder of a folder moved out comes back alone",
         {QStringLiteral("x/inner")},
         [&] {
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("x")), outside));
             m_tree.makeDirectory(QStringLiteral("Outside/inner/grown"));
             // The old parent stays outside and its watch must go, while inner returns under a new
             // name with a new child. That leaves three watched folders: the root, back and
             // back/grown.
             ASSERT_TRUE(test::renamePath(outside + QStringLiteral("/inner"), at(QStringLiteral("back"))));
         },
         {QStringLiteral("back"), QStringLiteral("back/grown")},
         {QStringLiteral("back")}},
        {"name reused after a rename",
         {},
         [&] {
             m_tree.makeDirectory(QStringLiteral("Downloads/a"));
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("a")), at(QStringLiteral("b"))));
             // When the creation of the first a is read, the name a already belongs to a second
             // folder and the first is called b. Both must end up watched, each under its present
             // name.
             m_tree.makeDirectory(QStringLiteral("Downloads/a"));
         },
         {QStringLiteral("a"), QStringLiteral("b")},
         {QStringLiteral("b")}},
        {"name of a watched folder reused after a rename",
         {QStringLiteral("a/sub")},
         [&] {
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("a")), at(QStringLiteral("b"))));
             m_tree.makeDirectory(QStringLiteral("Downloads/a/new"));
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("b")), at(QStringLiteral("c"))));
             // Step by step: the original a, holding sub, becomes b and then c, while the second
             // a, holding new, ends as b. When the first rename is read, the path b therefore
             // already leads to a different folder, and looking folders up by name alone would mix
             // the two.
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("a")), at(QStringLiteral("b"))));
         },
         {QStringLiteral("b"), QStringLiteral("b/new"), QStringLiteral("c"), QStringLiteral("c/sub")},
         {}},
        {"names swapped",
         {QStringLiteral("p/one"), QStringLiteral("q/two")},
         [&] {
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("p")), at(QStringLiteral("t"))));
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("q")), at(QStringLiteral("p"))));
             // The original p travels through t to q and q takes the name p, so one ends below q
             // and two below p. The set of top-level names is the same as before, which makes a
             // wrong match visible just through the sub-folders.
             ASSERT_TRUE(test::renamePath(at(QStringLiteral("t")), at(QStringLiteral("q"))));
         },
         {QStringLiteral("p"), QStringLiteral("p/two"), QStringLiteral("q"), QStringLiteral("q/one")},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_batches.clear();
        // Each row starts from an empty root. The monitor of the previous row has been stopped by
        // now, so this clean-up is not reported.
        ASSERT_TRUE(QDir(m_root).removeRecursively());
        QDir(outside).removeRecursively();
        m_tree.makeDirectory(QStringLiteral("Downloads"));
        for (const QString& folder : row.before)
            m_tree.makeDirectory(QStringLiteral("Downloads/") + folder);
        auto monitor = makeMonitor(0);
        ASSERT_TRUE(monitor->start(recorder()).has_value());

        row.burst();
        // The root's own records arrive in order: once this one is in, the burst has been handled.
        m_tree.writeFile(QStringLiteral("Downloads/sentinel.txt"));
        ASSERT_TRUE(waitForPath(at(QStringLiteral("sentinel.txt"))));
        for (const QString& folder : row.rescanned)
            EXPECT_TRUE(waitForPath(at(folder), Flag::mustScanSubDirs | Flag::itemIsDir)) << folder.toStdString();
        // A change in each folder proves its watch.
        for (const QString& folder : row.present) {
            SCOPED_TRACE(folder.toStdString());
            const QString probe = folder + QStringLiteral("/probe.txt");
            m_tree.writeFile(QStringLiteral("Downloads/") + probe);
            EXPECT_TRUE(waitForPath(at(probe), Flag::itemCreated | Flag::itemIsFile));
        }
        // The list leaves out the root, hence the extra one. A watch kept on a folder that stayed
        // outside would make the count too high.
        EXPECT_EQ(monitor->watchedFolderCount(), std::size_t(row.present.size()) + 1);
        monitor->stop();
        // The hub is shared between rows, so a watch left here would spoil the next one.
        EXPECT_EQ(m_hub.watchCount(), 0u);
    }
}

TEST_F(DownloadsTreeEventMonitorTest, LostRootIsReportedAsRootChangedAndAFolderLostToAnUnmountAsARescan)
{
    // Unmounting is simulated by feeding the hub the records for the watch on this path, which
    // leaves the folder itself on disk.
    const auto unmount = [&](const QString& path) {
        const int watchDescriptor = test::watchDescriptorOf(m_hub, path);
        ASSERT_GE(watchDescriptor, 0);
        m_hub.processRecordsForTesting(test::unmountRecords(watchDescriptor));
    };
    struct Row
    {
        const char* name;
        std::function<void()> lose;
        QString reportedPath;
        quint32 flags;
        // Losing the root ends the watches below it too, so 0 remain; losing just the sub-folder
        // leaves the root's own watch.
        std::size_t foldersLeft;
    };
    // Runs last: the root stays in place.
    const std::vector<Row> rows{
        {"root removed", [&] { ASSERT_TRUE(QDir(m_root).removeRecursively()); }, m_root, Flag::rootChanged, 0},
        {"root moved", [&] { ASSERT_TRUE(test::renamePath(m_root, m_tree.path(QStringLiteral("Renamed")))); }, m_root,
         Flag::rootChanged, 0},
        {"root unmounted", [&] { unmount(m_root); }, m_root, Flag::rootChanged | Flag::unmount, 0},
        {"sub-folder unmounted", [&] { unmount(at(QStringLiteral("sub"))); }, at(QStringLiteral("sub")),
         Flag::unmount | Flag::mustScanSubDirs | Flag::itemIsDir, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_batches.clear();
        // The first two rows take the root away and the unmount rows leave it, so it is recreated
        // when needed.
        if (!QFileInfo::exists(m_root))
            m_tree.makeDirectory(QStringLiteral("Downloads"));
        QDir(m_tree.path(QStringLiteral("Renamed"))).removeRecursively();
        m_tree.writeFile(QStringLiteral("Downloads/sub/file.txt"));
        auto monitor = makeMonitor();
        ASSERT_TRUE(monitor->start(recorder()).has_value());
        ASSERT_EQ(monitor->watchedFolderCount(), 2u);
        row.lose();
        ASSERT_TRUE(waitForPath(row.reportedPath, row.flags));
        // One bit in common with the mask is enough. It holds for a lost root as well as for a
        // sub-folder that needs a rescan.
        EXPECT_TRUE(*reported(row.reportedPath) & Flag::urgentRescanMask);
        // A monitor that has lost its root still counts as running, with no folder watched. Don't
        // infer one state from the other; stop() is still needed.
        EXPECT_TRUE(monitor->isRunning());
        // The count is waited for separately, since the report may arrive before the last watch
        // has been dropped.
        ASSERT_TRUE(waitUntil([&] { return monitor->watchedFolderCount() == row.foldersLeft; }));
        monitor->stop();
    }
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

TEST_F(DownloadsTreeEventMonitorTest, ChangesAfterTheFirstAreGatheredOverTheLatency)
{
    auto monitor = makeMonitor(2.0);
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    m_tree.writeFile(QStringLiteral("Downloads/first.txt"));
    // The first batch has to be out before the next change, because the gathering window is
    // measured from it.
    ASSERT_TRUE(waitUntil([&] { return m_batches.size() == 1; }));

    // Read separately by the hub, yet delivered together once the window since the first batch ends.
    m_tree.writeFile(QStringLiteral("Downloads/second.txt"));
    // Lets the loop read the record of second.txt before third.txt exists, so the two can't share
    // a batch merely because they were read together.
    QTest::qWait(50);
    m_tree.writeFile(QStringLiteral("Downloads/third.txt"));
    ASSERT_TRUE(waitUntil([&] { return m_batches.size() >= 2; }));
    // Gives a surplus batch the chance to arrive, so that the exact count below means something.
    drainEvents();
    ASSERT_EQ(m_batches.size(), 2u);
    EXPECT_TRUE(m_batches[1].paths.contains(at(QStringLiteral("second.txt"))));
    EXPECT_TRUE(m_batches[1].paths.contains(at(QStringLiteral("third.txt"))));
    EXPECT_GT(m_batches[1].latestEventID, m_batches[0].latestEventID);
    // Paths and flags are parallel lists; reported() indexes one with positions from the other.
    EXPECT_EQ(m_batches[1].paths.size(), m_batches[1].flags.size());
}

TEST_F(DownloadsTreeEventMonitorTest, SecondStartSwapsTheHandlerWithoutNewWatches)
{
    m_tree.makeDirectory(QStringLiteral("Downloads/one/two"));
    auto monitor = makeMonitor();
    int originalCalls = 0;
    ASSERT_TRUE(monitor->start([&](const DownloadsTreeChangeEvent&) { ++originalCalls; }).has_value());
    // Compared after the second start: had the tree been watched anew alongside the old watches,
    // the count would have grown.
    const std::size_t kernelWatches = m_hub.watchCount();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    EXPECT_EQ(m_hub.watchCount(), kernelWatches);
    EXPECT_EQ(monitor->watchedFolderCount(), 3u);

    m_tree.writeFile(QStringLiteral("Downloads/one/two/file.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("one/two/file.txt"))));
    // The second handler replaces the first one entirely instead of being added to it.
    EXPECT_EQ(originalCalls, 0);

    monitor->stop();
    // Stopping a monitor that is already stopped must be harmless.
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_EQ(monitor->watchedFolderCount(), 0u);
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

TEST_F(DownloadsTreeEventMonitorTest, StopDropsPostedBatches)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        // Both monitors see the same records; the first one's handler runs while the second one's batch
        // is already posted.
        auto first = makeMonitor();
        auto second = makeMonitor();
        int secondCalls = 0;
        int restartedCalls = 0;
        bool acted = false;
        ASSERT_TRUE(
            first
                ->start([&](const DownloadsTreeChangeEvent&) {
                    // The handler may be called again for later records of the same file; stopping
                    // and restarting must happen once.
                    if (std::exchange(acted, true))
                        return;
                    second->stop();
                    if (restart) {
                        EXPECT_TRUE(
                            second->start([&](const DownloadsTreeChangeEvent&) { ++restartedCalls; }).has_value());
                    }
                })
                .has_value());
        ASSERT_TRUE(second->start([&](const DownloadsTreeChangeEvent&) { ++secondCalls; }).has_value());
        m_tree.writeFile(QStringLiteral("Downloads/%1.txt").arg(restart));
        ASSERT_TRUE(waitUntil([&] { return acted; }));
        // Without running the loop again a batch still in the queue would go unnoticed, and a
        // count of zero would prove nothing.
        drainEvents();
        EXPECT_EQ(secondCalls, 0);
        // A batch posted before a stop that is followed by a new start goes to the new run's handler.
        EXPECT_EQ(restartedCalls, restart ? 1 : 0);
    }
}

TEST_F(DownloadsTreeEventMonitorTest, StartFailuresCarryTheRootPathAndLeaveTheMonitorIdle)
{
    // Makes the tree three folders deep, counting the root, so that a limit of two watches can't
    // cover it.
    m_tree.makeDirectory(QStringLiteral("Downloads/one/two"));
    const QString file = m_tree.writeFile(QStringLiteral("plain.txt"));
    const QString missing = m_tree.path(QStringLiteral("missing"));
    // The link leads to a valid folder, yet starting on it is expected to fail with ENOTDIR: the
    // root itself must be a real folder.
    const QString link = m_tree.makeSymbolicLink(QStringLiteral("link"), m_root);
    struct Row
    {
        QString root;
        std::size_t watchLimit;
        DownloadsTreeEventMonitorError::Code code;
        QString description;
        int errorNumber;
    };
    const std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    // Two kinds of failure are told apart: a root that can't be used at all, and a tree that could
    // not be watched completely. Each has its own message prefix, followed by the root path.
    const std::vector<Row> rows{
        {file, unlimited, DownloadsTreeEventMonitorError::Code::unableToCreateStream,
         QStringLiteral("无法创建下载目录递归监听：") + file, ENOTDIR},
        {missing, unlimited, DownloadsTreeEventMonitorError::Code::unableToCreateStream,
         QStringLiteral("无法创建下载目录递归监听：") + missing, ENOENT},
        {link, unlimited, DownloadsTreeEventMonitorError::Code::unableToCreateStream,
         QStringLiteral("无法创建下载目录递归监听：") + link, ENOTDIR},
        // Watching only part of the tree would miss changes silently: the whole start fails instead.
        {m_root, 2, DownloadsTreeEventMonitorError::Code::unableToStartStream,
         QStringLiteral("无法启动下载目录递归监听：") + m_root, ENOSPC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root.toStdString());
        m_hub.setWatchLimitForTesting(row.watchLimit);
        DownloadsTreeEventMonitor monitor(m_hub, row.root, 0.35);
        const auto started = monitor.start(recorder());
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error().code(), row.code);
        EXPECT_EQ(started.error().description(), row.description);
        EXPECT_EQ(started.error().errorNumber(), row.errorNumber);
        EXPECT_EQ(started.error().reason(), InotifyHub::describeError(row.errorNumber));
        EXPECT_FALSE(monitor.isRunning());
        EXPECT_EQ(monitor.watchedFolderCount(), 0u);
        // In the row with the low limit, watches placed before the failure must have been given
        // back.
        EXPECT_EQ(m_hub.watchCount(), 0u);
    }
    // For inotify, ENOSPC means that the watch limit is used up and not that the disk is full, so
    // the usual system text would mislead.
    EXPECT_EQ(InotifyHub::describeError(ENOSPC),
              QStringLiteral("The limit of watched folders and files (fs.inotify.max_user_watches) is exhausted"));
}

TEST_F(DownloadsTreeEventMonitorTest, FolderThatCannotBeWatchedAsksForARescanAndIsWatchedOnceTheLimitAllows)
{
    auto monitor = makeMonitor();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    // Set after the start, so the root already holds the one watch allowed and a new folder can't
    // get another.
    m_hub.setWatchLimitForTesting(1);
    m_tree.makeDirectory(QStringLiteral("Downloads/unwatched"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("unwatched")), Flag::mustScanSubDirs | Flag::itemCreated));
    EXPECT_EQ(monitor->watchedFolderCount(), 1u);

    m_hub.setWatchLimitForTesting(std::numeric_limits<std::size_t>::max());
    // Raising the limit produces no record of its own; this change gives the monitor an occasion
    // to try again.
    m_tree.writeFile(QStringLiteral("Downloads/nudge.txt"));
    ASSERT_TRUE(waitUntil([&] { return monitor->watchedFolderCount() == 2u; }));
    m_tree.writeFile(QStringLiteral("Downloads/unwatched/inside.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("unwatched/inside.txt")), Flag::itemCreated));
    // What happened inside it before the watch was placed went unreported: it is reported for a
    // rescan once more.
    const auto rescans = std::count_if(m_batches.cbegin(), m_batches.cend(), [&](const auto& batch) {
        const qsizetype index = batch.paths.indexOf(at(QStringLiteral("unwatched")));
        return index >= 0 && (batch.flags[index] & Flag::mustScanSubDirs);
    });
    // One request from when the watch could not be placed and one from when it finally was. The
    // lambda counts batches, so repeated entries within one batch would count once.
    EXPECT_EQ(rescans, 2);
    EXPECT_FALSE(monitor->hasUnwatchedFolders());
}

TEST_F(DownloadsTreeEventMonitorTest, PendingChangesAreHandedOverAtOnceOnRequestAndOnlyOnce)
{
    // The window is far too long to end during the test, so a prompt delivery must come from the
    // explicit request.
    auto monitor = makeMonitor(30.0);
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    for (const QString& name : {QStringLiteral("first.txt"), QStringLiteral("second.txt")}) {
        SCOPED_TRACE(name.toStdString());
        m_tree.writeFile(QStringLiteral("Downloads/") + name);
        // The call has to fetch the waiting records itself, not just flush what was read earlier.
        // In the second pass it must also override the window that the first delivery may have
        // opened.
        monitor->deliverPendingNow(); // no event loop has run since the change
        ASSERT_TRUE(reported(at(name)).has_value());
        EXPECT_TRUE(*reported(at(name)) & Flag::itemCreated);
    }
    const std::size_t delivered = m_batches.size();
    drainEvents();
    // Whatever was handed over on request must not come again from a delivery that was already
    // scheduled.
    EXPECT_EQ(m_batches.size(), delivered);
    monitor->stop();
    monitor->deliverPendingNow();
    EXPECT_EQ(m_batches.size(), delivered);
}

TEST_F(DownloadsTreeEventMonitorTest, GrowingTreeLeavesTheWatchReserveToFileAndFolderMonitors)
{
    // 256 of the 300 watches are the reserve: the tree monitor may hold 44 of them.
    m_hub.setWatchLimitForTesting(300);
    const QString download = m_tree.writeFile(QStringLiteral("Downloads/download.bin"));
    const QString otherFolder = m_tree.makeDirectory(QStringLiteral("Elsewhere"));
    auto monitor = makeMonitor(0);
    ASSERT_TRUE(monitor->start(recorder()).has_value());

    // More new folders than the whole limit, all before the monitor reads a record.
    constexpr int folderCount = 300;
    for (int index = 0; index < folderCount; ++index)
        m_tree.makeDirectory(QStringLiteral("Downloads/f%1").arg(index));
    m_tree.writeFile(QStringLiteral("Downloads/sentinel.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("sentinel.txt"))));
    // 300 - 256 = 44 watches: one for the root and 43 for new folders.
    EXPECT_EQ(monitor->watchedFolderCount(), 44u);
    EXPECT_EQ(m_hub.watchCount(), 44u);
    int rescans = 0;
    for (int index = 0; index < folderCount; ++index) {
        const auto flags = reported(at(QStringLiteral("f%1").arg(index)));
        ASSERT_TRUE(flags.has_value()) << index;
        rescans += (*flags & Flag::mustScanSubDirs) ? 1 : 0;
    }
    // Of the 300 new folders 43 got a watch, so the other 257 must each be marked for a rescan.
    EXPECT_EQ(rescans, folderCount - 43);

    // With 44 watches in use the hub is still below its limit of 300. Both of these monitors may
    // draw on the part that the tree monitor has to leave free.
    FileFinalizationMonitor file(m_hub, download, FileFinalizationMonitor::defaultEventMask);
    EXPECT_TRUE(file.start(test::at(1.0), [](const FileFinalizationEvent&) {}).has_value());
    DirectoryEventMonitor folder(m_hub, otherFolder, DirectoryEventMonitor::defaultEventMask);
    EXPECT_TRUE(folder.start([](const DirectoryChangeEvent&) {}).has_value());

    // Once the limit allows, the next change lets the monitor watch the folders it had to leave.
    m_hub.setWatchLimitForTesting(std::numeric_limits<std::size_t>::max());
    m_tree.writeFile(QStringLiteral("Downloads/nudge.txt"));
    // All 300 folders and the root, 301 in total: a single change must make up for every folder
    // left out, not just one.
    ASSERT_TRUE(waitUntil([&] { return monitor->watchedFolderCount() == folderCount + 1; }));
    for (const int index : {0, folderCount - 1}) {
        const QString probe = QStringLiteral("f%1/probe.txt").arg(index);
        m_tree.writeFile(QStringLiteral("Downloads/") + probe);
        EXPECT_TRUE(waitForPath(at(probe), Flag::itemCreated)) << index;
    }
}

TEST_F(DownloadsTreeEventMonitorTest, InjectedOverflowAsksForAFullRescan)
{
    auto monitor = makeMonitor();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    // An overflow record belongs to no particular watch, so it can't be tied to a folder and is
    // reported for the root.
    m_hub.processRecordsForTesting(test::overflowRecord());
    ASSERT_TRUE(waitForPath(m_root, Flag::mustScanSubDirs | Flag::kernelDropped));
    EXPECT_TRUE(*reported(m_root) & Flag::urgentRescanMask);
}

// The kernel queue of an inotify instance holds max_queued_events records; more changes than that
// before the hub reads makes the kernel drop records and say so with IN_Q_OVERFLOW.
TEST_F(DownloadsTreeEventMonitorTest, RealQueueOverflowAsksForARescanAndResynchronisesTheWatches)
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!limitFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the queue limit is not readable";
    const int limit = limitFile.readAll().trimmed().toInt();
    // Text that is not a number turns into 0 and is skipped here too.
    if (limit <= 0 || limit > 200'000)
        GTEST_SKIP() << "queue limit too large to flood in a test: " << limit;

    m_tree.makeDirectory(QStringLiteral("Downloads/flood"));
    m_tree.makeDirectory(QStringLiteral("Downloads/stale"));
    auto monitor = makeMonitor();
    ASSERT_TRUE(monitor->start(recorder()).has_value());
    ASSERT_EQ(monitor->watchedFolderCount(), 3u);

    // Each file costs two records (created, removed); nothing is read until the loop runs again.
    const QByteArray flood = QFile::encodeName(at(QStringLiteral("flood/")));
    // With a limit of 16384, for example, this makes 8192 + 64 = 8256 files and at least 16512
    // records, which is more than the queue holds.
    for (int index = 0; index < limit / 2 + 64; ++index) {
        const QByteArray path = flood + QByteArray::number(index);
        const int descriptor = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
        ::unlink(path.constData());
    }
    // Whose records the kernel must drop: the monitor learns of them only by looking again.
    m_tree.makeDirectory(QStringLiteral("Downloads/late/inner"));
    // This folder was watched from the start, so the monitor must also drop an entry whose removal
    // it was not told about, besides finding the new folders.
    ASSERT_TRUE(QDir().rmdir(at(QStringLiteral("stale"))));

    ASSERT_TRUE(waitForPath(m_root, Flag::mustScanSubDirs | Flag::kernelDropped));
    EXPECT_EQ(monitor->watchedFolderCount(), 4u); // root, flood, late, late/inner
    m_tree.writeFile(QStringLiteral("Downloads/late/inner/after.txt"));
    ASSERT_TRUE(waitForPath(at(QStringLiteral("late/inner/after.txt")), Flag::itemCreated));
}

TEST(DownloadsTreeChangeEventTest, LatestEventIdIsTheLargestOfTheBatch)
{
    const QDateTime now = QDateTime::currentDateTime();
    // With no IDs there is no largest one, and the result must be 0.
    const auto empty = DownloadsTreeChangeEvent::fromBatch({}, {}, {}, now);
    EXPECT_EQ(empty.latestEventID, 0u);
    EXPECT_TRUE(empty.paths.isEmpty());
    EXPECT_TRUE(empty.flags.isEmpty());

    // The largest ID stands in the middle, so taking the first or the last one would fail. Paths
    // and flags must keep their order and not be sorted by ID.
    const auto batch = DownloadsTreeChangeEvent::fromBatch(
        {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}, {1, 2, 3}, {7, 42, 9}, now);
    EXPECT_EQ(batch.latestEventID, 42u);
    EXPECT_EQ(batch.paths, (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    EXPECT_EQ(batch.flags, (QList<quint32>{1, 2, 3}));
}

} // namespace
} // namespace quorvel
