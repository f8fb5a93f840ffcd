/*
 * Runs the file monitor against real files in a temporary tree, with a clock that the tests set by
 * hand. A test starts a monitor with an activity time and a handler, changes the file, waits for
 * the event, and then checks both the event and what the monitor says about running and quietness.
 * The monitors of a test share one hub and one clock variable, so the clock has to be set before
 * the change whose event it should stamp. An unmount and an overflow are hard to provoke on
 * demand, so their records are handed straight to the hub.
 */
#include "monitoring/FileFinalizationMonitor.h"
#include "monitoring/InotifyHub.h"

#include "MonitoringTestSupport.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

using test::at;
using test::drainEvents;
using test::waitUntil;

class FileFinalizationMonitorTest : public ::testing::Test
{
protected:
    // The tree is already built when this body runs, so a test begins with an existing regular
    // file and its path in m_file.
    FileFinalizationMonitorTest() { m_file = m_tree.writeFile(QStringLiteral("Downloads/movie.mkv"), "start"); }

    std::unique_ptr<FileFinalizationMonitor> makeMonitor(const QString& path)
    {
        // The clock lambda reads m_uptime at the moment it is called, so assigning the member
        // later moves the time of a monitor that is already running. It captures the fixture, as
        // the monitor uses m_hub, so a monitor must not outlive the test body.
        return std::make_unique<FileFinalizationMonitor>(m_hub, path, FileFinalizationMonitor::defaultEventMask,
                                                         nullptr, [this] { return m_uptime; });
    }

    // The handler holds a reference to the caller's vector, which must therefore exist for as long
    // as an event can still be delivered.
    FileFinalizationMonitor::Handler recorder(std::vector<FileFinalizationEvent>& events)
    {
        return [&events](const FileFinalizationEvent& event) { events.push_back(event); };
    }

    // Closing the file at the end of the scope flushes the buffered bytes, so the change has
    // reached the file once this returns. A failed ASSERT leaves this helper but not the test that
    // called it.
    void append(const QByteArray& bytes)
    {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Members are destroyed in reverse order, so the hub is gone before the tree removes its
    // files.
    test::TemporaryTree m_tree;
    QString m_file;
    InotifyHub m_hub;
    Uptime m_uptime = at(100.0);
};

TEST_F(FileFinalizationMonitorTest, StartFailuresNameTheFileAndLeaveTheMonitorIdle)
{
    const QString folder = m_tree.makeDirectory(QStringLiteral("Downloads/folder"));
    // The link points at a regular file, yet its row expects a refusal: the entry itself is
    // judged, not its target.
    const QString link = m_tree.makeSymbolicLink(QStringLiteral("Downloads/link.mkv"), m_file);
    const QString missing = m_tree.path(QStringLiteral("Downloads/gone.zip"));
    struct Row
    {
        QString path;
        FileFinalizationMonitorError::Code code;
        QString description;
    };
    // The descriptions carry the last path component and not the full path. For the missing file
    // they also carry the system's error text, so that row expects the English message.
    const std::vector<Row> rows{
        {folder, FileFinalizationMonitorError::Code::notRegularFile,
         QStringLiteral("只能监听普通文件的落盘状态：folder")},
        {link, FileFinalizationMonitorError::Code::notRegularFile,
         QStringLiteral("只能监听普通文件的落盘状态：link.mkv")},
        {missing, FileFinalizationMonitorError::Code::unableToOpen,
         QStringLiteral("无法监听文件落盘状态：gone.zip（No such file or directory）")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        auto monitor = makeMonitor(row.path);
        bool called = false;
        const auto started = monitor->start(m_uptime, [&](const FileFinalizationEvent&) { called = true; });
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error().code(), row.code);
        EXPECT_EQ(started.error().description(), row.description);
        EXPECT_FALSE(monitor->isRunning());
        // By time alone this would be quiet, with a zero interval and 1000 seconds to spare. It is
        // false because the monitor never started.
        EXPECT_FALSE(monitor->hasBeenQuiet(at(0), m_uptime + at(1000)));
    }
    // A failed start must not leave a watch behind in the hub.
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

TEST_F(FileFinalizationMonitorTest, WriteIsActivityThatRestartsTheQuietInterval)
{
    auto monitor = makeMonitor(m_file);
    std::vector<FileFinalizationEvent> events;
    ASSERT_TRUE(monitor->start(at(50.0), recorder(events)).has_value());
    EXPECT_TRUE(monitor->isRunning());
    // The start time counts as the first activity. From 50.0, 51.999 is 1.999 seconds later and
    // too early, while 52.0 is exactly 2.0 and already enough: the bound is inclusive.
    EXPECT_FALSE(monitor->hasBeenQuiet(at(2.0), at(51.999)));
    EXPECT_TRUE(monitor->hasBeenQuiet(at(2.0), at(52.0)));

    // Set before the write, because the event takes its time from this clock and not from the
    // file.
    m_uptime = at(73.5);
    append("more data");
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].fileURL, m_file);
    // testFlags needs both kinds to be present: appended bytes are a write and also make the file
    // longer.
    EXPECT_TRUE(events[0].flags.testFlags(FileChangeKind::write | FileChangeKind::extend));
    EXPECT_FALSE(events[0].invalidatesMonitor());
    EXPECT_EQ(events[0].observedUptime, at(73.5));
    EXPECT_EQ(monitor->lastActivityUptime(), at(73.5));
    // The interval now runs from 73.5: 75.4 gives 1.9 seconds and is still too early, 75.5 gives
    // 2.0.
    EXPECT_FALSE(monitor->hasBeenQuiet(at(2.0), at(75.4)));
    EXPECT_TRUE(monitor->hasBeenQuiet(at(2.0), at(75.5)));
}

TEST_F(FileFinalizationMonitorTest, AttributeChangeAndRenameAreReportedWithoutInvalidating)
{
    struct Row
    {
        const char* name;
        std::function<void()> change;
        FileChangeKind expected;
    };
    // The rows build on each other. The first leaves the file readable by its owner only, which
    // does not hinder the rename, since that needs rights on the folder.
    const std::vector<Row> rows{
        {"mode changed", [&] { QFile::setPermissions(m_file, QFileDevice::ReadOwner); }, FileChangeKind::attrib},
        {"renamed",
         [&] {
             const QString renamed = m_file + QStringLiteral(".done");
             ASSERT_TRUE(test::renamePath(m_file, renamed));
             // Keeps m_file on the existing file, so that whatever uses the path next does not
             // look for the old name.
             m_file = renamed;
         },
         FileChangeKind::rename},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto monitor = makeMonitor(m_file);
        std::vector<FileFinalizationEvent> events;
        ASSERT_TRUE(monitor->start(m_uptime, recorder(events)).has_value());
        row.change();
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
        // One change may produce several events, so the check is on the first one and does not fix
        // their number.
        EXPECT_TRUE(events[0].flags.testFlag(row.expected));
        EXPECT_FALSE(events[0].invalidatesMonitor());
        EXPECT_TRUE(monitor->isRunning());
    }
}

TEST_F(FileFinalizationMonitorTest, DeletedOrRevokedFileInvalidatesTheMonitorForGood)
{
    struct Row
    {
        const char* name;
        std::function<void()> loseFile;
        FileChangeKind expected;
    };
    const std::vector<Row> rows{
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(m_file)); }, FileChangeKind::delete_},
        // The file stays where it is; only its volume goes away.
        {"volume unmounted",
         [&] {
             // Looked up when the row runs, after start() has added the watch; before that there
             // would be no descriptor to find.
             const int watchDescriptor = test::watchDescriptorOf(m_hub, m_file);
             ASSERT_GE(watchDescriptor, 0);
             m_hub.processRecordsForTesting(test::unmountRecords(watchDescriptor));
         },
         FileChangeKind::revoke},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the file in place for this pass, since start() refuses a path with no regular file.
        m_tree.writeFile(QStringLiteral("Downloads/movie.mkv"), "start");
        auto monitor = makeMonitor(m_file);
        std::vector<FileFinalizationEvent> events;
        ASSERT_TRUE(monitor->start(m_uptime, recorder(events)).has_value());
        row.loseFile();
        // A removal can report other changes before the one that ends the monitor, so the wait
        // looks at the latest event instead of the first.
        ASSERT_TRUE(waitUntil([&] { return !events.empty() && events.back().invalidatesMonitor(); }));
        EXPECT_TRUE(events.back().flags.testFlag(row.expected));
        EXPECT_FALSE(monitor->isRunning());
        EXPECT_FALSE(monitor->hasBeenQuiet(at(2.0), m_uptime + at(1e9)));
        // A zero interval asked at the activity time itself would be met by time alone (0 >= 0),
        // so the answer has to come from the invalidated state.
        EXPECT_FALSE(monitor->hasBeenQuiet(at(0.0), m_uptime));

        // Only stop() and a new start leave the invalidated state.
        monitor->stop();
        // The file must exist again before the restart. In the unmount row it never left, and this
        // merely rewrites it.
        m_tree.writeFile(QStringLiteral("Downloads/movie.mkv"), "again");
        ASSERT_TRUE(monitor->start(m_uptime, recorder(events)).has_value());
        EXPECT_TRUE(monitor->isRunning());
        EXPECT_TRUE(monitor->hasBeenQuiet(at(2.0), m_uptime + at(2.0)));
    }
}

TEST_F(FileFinalizationMonitorTest, FileDeletedWhileAWriterHoldsItOpenStillInvalidates)
{
    auto monitor = makeMonitor(m_file);
    std::vector<FileFinalizationEvent> events;
    ASSERT_TRUE(monitor->start(m_uptime, recorder(events)).has_value());
    // An open descriptor keeps the removed file's data alive, and the kernel holds back its
    // delete-self record until the last one is closed. The monitor has to notice the loss of the
    // name earlier than that.
    const int writer = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(QFile::remove(m_file));
    // The outcome is kept and asserted after the close below, because a failing ASSERT here would
    // return and leak the descriptor.
    const bool invalidated = waitUntil([&] { return !events.empty() && events.back().invalidatesMonitor(); });
    // An invalidated monitor still records and delivers what the writer goes on doing, yet never
    // reports quiet again.
    m_uptime = at(180.0);
    // Emptied so that the front event below is the one caused by the write and not a leftover of
    // the removal.
    events.clear();
    const bool written = ::write(writer, "tail", 4) == 4;
    // If the write failed there is nothing to wait for, and the short circuit skips the wait.
    const bool delivered = written && waitUntil([&] { return !events.empty(); });
    ::close(writer);
    ASSERT_TRUE(invalidated);
    ASSERT_TRUE(delivered);
    EXPECT_TRUE(events.front().flags.testFlag(FileChangeKind::write));
    EXPECT_EQ(events.front().observedUptime, at(180.0));
    EXPECT_EQ(monitor->lastActivityUptime(), at(180.0));
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_FALSE(monitor->hasBeenQuiet(at(2.0), at(1e9)));

    // A renamed file that later changes its attributes is still there, under its new name.
    m_tree.writeFile(QStringLiteral("Downloads/movie.mkv"), "again");
    // The opposite case: the old path is empty here too, but the file lives on. A missing path
    // followed by an attribute change must not be taken for a deletion.
    auto renamed = makeMonitor(m_file);
    std::vector<FileFinalizationEvent> renamedEvents;
    ASSERT_TRUE(renamed->start(m_uptime, recorder(renamedEvents)).has_value());
    const QString newName = m_file + QStringLiteral(".mkv");
    ASSERT_TRUE(test::renamePath(m_file, newName));
    ASSERT_TRUE(waitUntil([&] { return !renamedEvents.empty(); }));
    ASSERT_TRUE(QFile::setPermissions(newName, QFileDevice::ReadOwner));
    // The rename event is already in the list, so the wait is for an attribute event and not just
    // for a non-empty list.
    ASSERT_TRUE(waitUntil(
        [&] { return !renamedEvents.empty() && renamedEvents.back().flags.testFlag(FileChangeKind::attrib); }));
    for (const auto& event : renamedEvents)
        EXPECT_FALSE(event.invalidatesMonitor());
    EXPECT_TRUE(renamed->isRunning());
}

// On a running monitor start() succeeds but ignores the new time: the activity stays at 10.0 and
// not 99.0, and no second watch is added. Events from then on go to the replacement handler alone.
TEST_F(FileFinalizationMonitorTest, SecondStartOnlySwapsTheHandler)
{
    auto monitor = makeMonitor(m_file);
    std::vector<FileFinalizationEvent> original;
    std::vector<FileFinalizationEvent> replacement;
    ASSERT_TRUE(monitor->start(at(10.0), recorder(original)).has_value());
    ASSERT_TRUE(monitor->start(at(99.0), recorder(replacement)).has_value());
    EXPECT_EQ(monitor->lastActivityUptime(), at(10.0));
    EXPECT_EQ(m_hub.watchCount(), 1u);

    append("x");
    ASSERT_TRUE(waitUntil([&] { return !replacement.empty(); }));
    EXPECT_TRUE(original.empty());
}

TEST_F(FileFinalizationMonitorTest, StopDropsPostedDeliveriesAndEndsQuietness)
{
    enum class Action { stop, restart, destroy };
    // Each pass builds both monitors anew, since the previous one may have stopped, restarted or
    // destroyed its second monitor.
    for (const Action action : {Action::stop, Action::restart, Action::destroy}) {
        SCOPED_TRACE(int(action));
        // Both monitors receive the write; the first one's handler runs while the second one's delivery
        // is already posted.
        auto first = makeMonitor(m_file);
        auto second = makeMonitor(m_file);
        int secondCalls = 0;
        bool acted = false;
        ASSERT_TRUE(first
                        ->start(m_uptime,
                                [&](const FileFinalizationEvent&) {
                                    // One write can call this handler more than once, but the
                                    // action must happen once. A second run in the destroy case
                                    // would use an empty pointer.
                                    if (std::exchange(acted, true))
                                        return;
                                    if (action == Action::destroy) {
                                        second.reset();
                                        return;
                                    }
                                    second->stop();
                                    if (action == Action::restart) {
                                        // The new handler counts into the same variable, so a zero
                                        // below also proves that a delivery posted before stop()
                                        // does not reach the handler of the later start.
                                        EXPECT_TRUE(second
                                                        ->start(m_uptime + at(1),
                                                                [&](const FileFinalizationEvent&) { ++secondCalls; })
                                                        .has_value());
                                    }
                                })
                        .has_value());
        ASSERT_TRUE(second->start(m_uptime, [&](const FileFinalizationEvent&) { ++secondCalls; }).has_value());
        append("y");
        ASSERT_TRUE(waitUntil([&] { return acted; }));
        // Gives a wrongly kept delivery the chance to arrive; without it the zero count could
        // simply mean that the check came too early.
        drainEvents();
        EXPECT_EQ(secondCalls, 0);
        // Limited to this case, because after a restart the monitor is running again and after a
        // destroy the pointer is null.
        if (action == Action::stop) {
            EXPECT_FALSE(second->isRunning());
            EXPECT_FALSE(second->hasBeenQuiet(at(0), m_uptime + at(1000)));
            EXPECT_FALSE(second->lastActivityUptime().has_value());
        }
    }
}

TEST_F(FileFinalizationMonitorTest, WatchingNeverHoldsTheFileOpen)
{
    const auto descriptorsOnFile = [&] {
        int count = 0;
        for (const QFileInfo& entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
            if (entry.symLinkTarget() == m_file)
                ++count;
        }
        return count;
    };
    {
        auto monitor = makeMonitor(m_file);
        ASSERT_TRUE(monitor->start(m_uptime, [](const FileFinalizationEvent&) {}).has_value());
        EXPECT_EQ(descriptorsOnFile(), 0);
        EXPECT_EQ(m_hub.watchCount(), 1u);

        // A write lease is refused while any other descriptor has the file open; the watch is none.
        const int reader = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // The kernel answers EAGAIN when another descriptor conflicts with the lease, and that
        // fails the test. EINVAL and EACCES are accepted because they mean the file system or the
        // user's rights do not allow leases at all.
        if (::fcntl(reader, F_SETLEASE, F_WRLCK) == 0) {
            ::fcntl(reader, F_SETLEASE, F_UNLCK);
        } else {
            // Copied at once, since later calls may overwrite errno.
            const int error = errno;
            EXPECT_TRUE(error == EINVAL || error == EACCES) << "lease refused: " << error;
        }
        ::close(reader);
        // Destroyed without stop(): the watch goes with it.
    }
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

// An overflow says that records were lost but not which, so the result depends on what is found at
// the path: a file still there counts as activity, a missing one ends the monitor.
TEST_F(FileFinalizationMonitorTest, OverflowCountsAsActivityOrLossOfTheFile)
{
    struct Row
    {
        const char* name;
        std::function<void()> beforeOverflow;
        bool invalidates;
    };
    const std::vector<Row> rows{
        {"file unchanged", [] {}, false},
        {"file gone", [&] { ASSERT_TRUE(QFile::remove(m_file)); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_tree.writeFile(QStringLiteral("Downloads/movie.mkv"), "data");
        auto monitor = makeMonitor(m_file);
        std::vector<FileFinalizationEvent> events;
        ASSERT_TRUE(monitor->start(m_uptime, recorder(events)).has_value());
        // Must come before the record, so that the file is already in its final state when the
        // overflow is handled.
        row.beforeOverflow();
        m_hub.processRecordsForTesting(test::overflowRecord());
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
        EXPECT_EQ(events[0].invalidatesMonitor(), row.invalidates);
    }
}

} // namespace
} // namespace quorvel
