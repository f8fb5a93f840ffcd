/*
 * Exercises the folder monitor with real file changes and with kernel records fed in by hand. A
 * change travels from the kernel to the hub's watch, is gathered there into change kinds and is
 * then posted to the monitor's handler, so tests must run the event loop before looking at the
 * result. A monitoring period lasts from a successful start to stop or destruction, and rearm
 * works only within it and keeps the handler. Overflow, unmounting and an exhausted watch limit
 * are produced through the hub's testing calls.
 */
#include "monitoring/DirectoryEventMonitor.h"
#include "monitoring/InotifyHub.h"

#include "MonitoringTestSupport.h"
#include "support/TemporaryTree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

using test::drainEvents;
using test::waitUntil;

class DirectoryEventMonitorTest : public ::testing::Test
{
protected:
    DirectoryEventMonitorTest() { m_watched = m_tree.makeDirectory(QStringLiteral("Downloads")); }

    // The handler keeps a reference to the vector, which must still exist whenever events are
    // delivered.
    DirectoryEventMonitor::Handler recorder(std::vector<DirectoryChangeEvent>& events)
    {
        return [&events](const DirectoryChangeEvent& event) { events.push_back(event); };
    }

    test::TemporaryTree m_tree;
    QString m_watched;
    // Declared after the tree and so destroyed before it: the watches are gone by the time the
    // temporary folders are cleaned up.
    InotifyHub m_hub;
};

// Covers both failures of the path and a failure of the kernel watch. In each case the monitor
// must end up as if it had never been started, without a watch left in the hub.
TEST_F(DirectoryEventMonitorTest, StartFailuresLeaveTheMonitorIdle)
{
    const QString file = m_tree.writeFile(QStringLiteral("file.txt"));
    const QString missing = m_tree.path(QStringLiteral("missing"));
    const QString link = m_tree.makeSymbolicLink(QStringLiteral("link"), m_watched);
    struct Row
    {
        QString path;
        DirectoryEventMonitorError::Code code;
        QString description;
    };
    // The link points to a real folder and is still refused as not being a directory, so the last
    // part of the path is not followed. Descriptions are compared in full, so a change of wording
    // has to be made here too.
    const std::vector<Row> rows{
        {file, DirectoryEventMonitorError::Code::notDirectory,
         QStringLiteral("The monitored URL is not a directory: ") + file},
        {link, DirectoryEventMonitorError::Code::notDirectory,
         QStringLiteral("The monitored URL is not a directory: ") + link},
        {missing, DirectoryEventMonitorError::Code::unreadable,
         QStringLiteral("The folder “") + missing + QStringLiteral("” cannot be read: No such file or directory")},
        {m_watched, DirectoryEventMonitorError::Code::unableToOpen,
         QStringLiteral("Unable to monitor ") + m_watched +
             QStringLiteral(": The limit of watched folders and files (fs.inotify.max_user_watches) is exhausted")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // Constructing a monitor on a bad path is fine; the path is judged when it is started.
        DirectoryEventMonitor monitor(m_hub, row.path, DirectoryEventMonitor::defaultEventMask);
        // Every row fails before a watch is needed; the limit only matters for the last one.
        m_hub.setWatchLimitForTesting(row.code == DirectoryEventMonitorError::Code::unableToOpen ? 0 : 100);
        const auto started = monitor.start([](const DirectoryChangeEvent&) {});
        // Must be fatal, because error() below may only be read when there is no value.
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error().code(), row.code);
        EXPECT_EQ(started.error().description(), row.description);
        EXPECT_FALSE(monitor.isRunning());
        // The failed first start closed its monitoring period again.
        EXPECT_EQ(monitor.rearm().error().code(), DirectoryEventMonitorError::Code::notStarted);
    }
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

// Checks rearm on both sides of a period, before the first start and after stop. In between it
// succeeds even though nothing has happened to the folder.
TEST_F(DirectoryEventMonitorTest, RearmOutsideAMonitoringPeriodFails)
{
    DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
    const auto beforeStart = monitor.rearm();
    ASSERT_FALSE(beforeStart.has_value());
    EXPECT_EQ(beforeStart.error().description(), QStringLiteral("The directory monitor has not been started."));

    ASSERT_TRUE(monitor.start([](const DirectoryChangeEvent&) {}).has_value());
    ASSERT_TRUE(monitor.rearm().has_value());
    monitor.stop();
    // A second stop must do nothing, so callers need not keep track of whether the monitor is
    // still running.
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.rearm().error().code(), DirectoryEventMonitorError::Code::notStarted);
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

// The monitor is given the path with "/./" at the end, but both directoryURL() and the events must
// show the cleaned form.
TEST_F(DirectoryEventMonitorTest, BurstOfChangesIsOneDeliveryOnTheStandardisedPath)
{
    DirectoryEventMonitor monitor(m_hub, m_watched + QStringLiteral("/./"), DirectoryEventMonitor::defaultEventMask);
    std::vector<DirectoryChangeEvent> events;
    ASSERT_TRUE(monitor.start(recorder(events)).has_value());
    EXPECT_EQ(monitor.directoryURL(), m_watched);

    // Taken before the first write, so an observation time earlier than this would be wrong.
    const QDateTime before = QDateTime::currentDateTime();
    // The event loop does not run during these writes, so their records pile up and are read
    // together. That is what makes a single delivery a fair expectation.
    for (int index = 0; index < 40; ++index)
        m_tree.writeFile(QStringLiteral("Downloads/part-%1.bin").arg(index));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    // Lets a possible second delivery arrive; without it the count could be checked too early and
    // pass by luck.
    drainEvents();

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].directoryURL, m_watched);
    EXPECT_EQ(events[0].flags, FileChangeKinds(FileChangeKind::write));
    EXPECT_FALSE(events[0].requiresRearm());
    EXPECT_GE(events[0].observedAt, before);
}

// Adding a file is a write to the folder. Adding a sub-folder is also a link change, since its
// ".." entry traditionally raises the parent's link count.
TEST_F(DirectoryEventMonitorTest, EntryKindsMapOntoChangeKinds)
{
    // Created before any monitor starts, so that only its removal can be reported.
    const QString existing = m_tree.writeFile(QStringLiteral("Downloads/existing.txt"));
    struct Row
    {
        const char* name;
        std::function<void()> change;
        FileChangeKinds expected;
    };
    const std::vector<Row> rows{
        {"file created", [&] { m_tree.writeFile(QStringLiteral("Downloads/new.txt")); }, FileChangeKind::write},
        {"sub-folder created", [&] { m_tree.makeDirectory(QStringLiteral("Downloads/sub")); },
         FileChangeKind::write | FileChangeKind::link},
        {"file removed", [&] { QFile::remove(existing); }, FileChangeKind::write},
        {"folder's own mode changed",
         [&] {
             // Changes the folder itself and not an entry in it, so the result is attrib without
             // write.
             QFile::setPermissions(m_watched, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
         },
         FileChangeKind::attrib},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new monitor for each row starts after the earlier rows' changes and so does not report
        // them.
        DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
        std::vector<DirectoryChangeEvent> events;
        ASSERT_TRUE(monitor.start(recorder(events)).has_value());
        row.change();
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
        // Looks at the first delivery only, so further ones for the same change are allowed.
        EXPECT_EQ(events[0].flags, row.expected);
    }
}

// The file gives only a write, which the mask removes entirely, so no delivery may come from it.
// The sub-folder gives write and link, of which link is left.
TEST_F(DirectoryEventMonitorTest, EventMaskLimitsTheReportedKinds)
{
    DirectoryEventMonitor monitor(m_hub, m_watched, FileChangeKind::link);
    std::vector<DirectoryChangeEvent> events;
    ASSERT_TRUE(monitor.start(recorder(events)).has_value());
    m_tree.writeFile(QStringLiteral("Downloads/ignored.txt"));
    m_tree.makeDirectory(QStringLiteral("Downloads/sub"));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flags, FileChangeKinds(FileChangeKind::link));
}

TEST_F(DirectoryEventMonitorTest, RenamedFolderRequiresRearmAndRearmFollowsTheNewFolderAtThePath)
{
    DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
    std::vector<DirectoryChangeEvent> events;
    ASSERT_TRUE(monitor.start(recorder(events)).has_value());

    const QString movedAway = m_tree.path(QStringLiteral("Moved"));
    // An inotify watch belongs to the folder itself and not to its path, so after the rename it
    // would go on reporting changes in "Moved".
    ASSERT_TRUE(test::renamePath(m_watched, movedAway));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_TRUE(events[0].flags.testFlag(FileChangeKind::rename));
    EXPECT_TRUE(events[0].requiresRearm());

    // The path has to exist again before the rearm, which opens whatever folder is there now.
    m_tree.makeDirectory(QStringLiteral("Downloads"));
    ASSERT_TRUE(monitor.rearm().has_value());
    EXPECT_TRUE(monitor.isRunning());
    // Removes the rename from the list, so that the wait below is not satisfied by it.
    events.clear();

    // The old folder no longer reports; the new one does. Both records reach the hub in this order,
    // so the second delivery arriving proves the first was dropped.
    m_tree.writeFile(QStringLiteral("Moved/old.txt"));
    m_tree.writeFile(QStringLiteral("Downloads/new.txt"));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].directoryURL, m_watched);
    EXPECT_EQ(events[0].flags, FileChangeKinds(FileChangeKind::write));
}

TEST_F(DirectoryEventMonitorTest, DeletedFolderLeavesTheMonitorBrokenUntilARearmSucceeds)
{
    DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
    std::vector<DirectoryChangeEvent> events;
    ASSERT_TRUE(monitor.start(recorder(events)).has_value());
    ASSERT_TRUE(QDir(m_watched).removeRecursively());
    // Removal may be reported in more than one delivery, so the wait is for the delete kind and
    // not just for any event.
    ASSERT_TRUE(waitUntil([&] { return !events.empty() && events.back().flags.testFlag(FileChangeKind::delete_); }));
    EXPECT_TRUE(events.back().requiresRearm());

    // The path is gone, so this fails. Unlike a failed first start, it leaves the monitoring
    // period open, which is why a later rearm can still succeed.
    const auto failed = monitor.rearm();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code(), DirectoryEventMonitorError::Code::unreadable);
    // Not running here means that no folder is being watched, although the period itself goes on.
    EXPECT_FALSE(monitor.isRunning());

    // The handler survived the failed rearm.
    m_tree.makeDirectory(QStringLiteral("Downloads"));
    ASSERT_TRUE(monitor.rearm().has_value());
    events.clear();
    m_tree.writeFile(QStringLiteral("Downloads/again.txt"));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].flags, FileChangeKinds(FileChangeKind::write));
}

// Losing the volume is reported as revoke alone, not as a deletion, and it also requires a rearm.
TEST_F(DirectoryEventMonitorTest, FolderWhoseVolumeGoesAwayIsRevokedAndRearmFollowsItAgain)
{
    DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
    std::vector<DirectoryChangeEvent> events;
    ASSERT_TRUE(monitor.start(recorder(events)).has_value());
    // The forged records must name the watch the hub really holds for this folder, or they would
    // not reach this monitor.
    const int watchDescriptor = test::watchDescriptorOf(m_hub, m_watched);
    ASSERT_GE(watchDescriptor, 0);
    // Unmounting for real would need special rights, so the records are handed to the hub as if
    // they had been read from the kernel. The folder itself stays in place, which lets the rearm
    // below succeed.
    m_hub.processRecordsForTesting(test::unmountRecords(watchDescriptor));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flags, FileChangeKinds(FileChangeKind::revoke));
    EXPECT_TRUE(events[0].requiresRearm());

    ASSERT_TRUE(monitor.rearm().has_value());
    events.clear();
    m_tree.writeFile(QStringLiteral("Downloads/after.txt"));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].flags, FileChangeKinds(FileChangeKind::write));
}

// One losing kind is enough, whatever is combined with it: write with revoke requires a rearm,
// while the four harmless kinds together do not.
TEST(DirectoryChangeEventTest, RequiresRearmOnlyForKindsThatLoseTheFolder)
{
    const std::vector<std::pair<FileChangeKinds, bool>> rows{
        {FileChangeKind::rename, true},
        {FileChangeKind::delete_, true},
        {FileChangeKind::revoke, true},
        {FileChangeKind::write | FileChangeKind::revoke, true},
        {FileChangeKind::write, false},
        {FileChangeKind::extend, false},
        {FileChangeKind::attrib, false},
        {FileChangeKind::link, false},
        {FileChangeKind::write | FileChangeKind::extend | FileChangeKind::attrib | FileChangeKind::link, false},
    };
    for (const auto& [flags, expected] : rows) {
        SCOPED_TRACE(flags.toInt());
        // The extra parentheses keep the commas of the braced initialiser from being read as
        // separate macro arguments.
        EXPECT_EQ((DirectoryChangeEvent{QStringLiteral("/d"), flags, {}}.requiresRearm()), expected);
    }
}

// Two monitors of one folder receive the same records in registration order, so the first one's
// handler runs while the second one's delivery is already posted.
TEST_F(DirectoryEventMonitorTest, PostedDeliveryIsKeptAcrossRearmAndHandlerSwapButDroppedByStopOrDestruction)
{
    enum class Action { rearm, swapHandler, stop, restart, destroy };
    struct Row
    {
        const char* name;
        Action action;
        // It is 1 where the monitoring period continues and 0 where stop or destruction ended it.
        // Stopping and starting again also gives 0, because the new start opens a new period.
        int originalHandlerCalls;
    };
    const std::vector<Row> rows{
        {"rearm", Action::rearm, 1},         {"second start", Action::swapHandler, 1},
        {"stop", Action::stop, 0},           {"stop and a new start", Action::restart, 0},
        {"destruction", Action::destroy, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DirectoryEventMonitor first(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
        // Held by pointer so that the destroy row can delete the monitor while the first one's
        // handler is running.
        auto second =
            std::make_unique<DirectoryEventMonitor>(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
        int originalHandlerCalls = 0;
        int replacementHandlerCalls = 0;
        bool acted = false;
        ASSERT_TRUE(
            first
                .start([&](const DirectoryChangeEvent&) {
                    // Only the first delivery performs the action; any later one returns at once.
                    if (std::exchange(acted, true))
                        return;
                    switch (row.action) {
                    case Action::rearm:
                        EXPECT_TRUE(second->rearm().has_value());
                        break;
                    case Action::swapHandler:
                        EXPECT_TRUE(
                            second->start([&](const DirectoryChangeEvent&) { ++replacementHandlerCalls; }).has_value());
                        break;
                    case Action::stop:
                        second->stop();
                        break;
                    case Action::restart:
                        second->stop();
                        EXPECT_TRUE(
                            second->start([&](const DirectoryChangeEvent&) { ++replacementHandlerCalls; }).has_value());
                        break;
                    case Action::destroy:
                        second.reset();
                        break;
                    }
                })
                .has_value());
        // Started after the first monitor on purpose: in the opposite order its handler would
        // already have run before the action took place.
        ASSERT_TRUE(second->start([&](const DirectoryChangeEvent&) { ++originalHandlerCalls; }).has_value());

        // The file is named after the row, so each row creates a new file in the shared folder.
        m_tree.writeFile(QStringLiteral("Downloads/%1.txt").arg(QString::fromLatin1(row.name)));
        ASSERT_TRUE(waitUntil([&] { return acted; }));
        // The second monitor's delivery is still waiting when the first handler sets the flag, so
        // it needs this further run of the event loop.
        drainEvents();
        // A posted delivery goes to the handler it was posted for, within the same monitoring period.
        EXPECT_EQ(originalHandlerCalls, row.originalHandlerCalls);
        // The replacement was installed after the change was posted, and no later change follows,
        // so it must stay silent.
        EXPECT_EQ(replacementHandlerCalls, 0);
    }
}

// Differs from a delivery that is already posted: here the kinds are still being gathered by the
// old source when rearm cancels it, and they go with it. The same overflow without a rearm gives
// one event.
TEST_F(DirectoryEventMonitorTest, GatheredKindsOfACancelledSourceAreDroppedAfterRearm)
{
    for (const bool rearmBeforeDelivery : {false, true}) {
        SCOPED_TRACE(rearmBeforeDelivery);
        DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
        std::vector<DirectoryChangeEvent> events;
        ASSERT_TRUE(monitor.start(recorder(events)).has_value());
        // A lost-records overflow makes the watch gather a change without any file-system activity.
        m_hub.processRecordsForTesting(test::overflowRecord());
        if (rearmBeforeDelivery) {
            ASSERT_TRUE(monitor.rearm().has_value());
        }
        // Waiting for an event would not do here, since one of the two cases expects none.
        drainEvents();
        EXPECT_EQ(events.size(), rearmBeforeDelivery ? 0u : 1u);
    }
}

TEST_F(DirectoryEventMonitorTest, OverflowReportsAFolderThatVanishedMeanwhile)
{
    DirectoryEventMonitor monitor(m_hub, m_watched, DirectoryEventMonitor::defaultEventMask);
    std::vector<DirectoryChangeEvent> events;
    ASSERT_TRUE(monitor.start(recorder(events)).has_value());
    // As if the kernel had dropped the folder's own records: the overflow is read before them.
    ASSERT_TRUE(test::renamePath(m_watched, m_tree.path(QStringLiteral("Elsewhere"))));
    // The rename's real records are still unread, so the hub learns of the loss by looking at the
    // path and not from a record. All it can tell is that the folder is gone, hence delete instead
    // of rename.
    m_hub.processRecordsForTesting(test::overflowRecord());
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    // Tests for the one flag, because other kinds may be gathered into the same delivery.
    EXPECT_TRUE(events[0].flags.testFlag(FileChangeKind::delete_));
    EXPECT_TRUE(events[0].requiresRearm());
}

// Each monitor watches through the hub it was given and no other: monitors of one hub share its
// kernel watch, a monitor of another hub holds its own there, and every one is released with its
// monitor.
TEST_F(DirectoryEventMonitorTest, MonitorsWatchThroughTheHubTheyAreGiven)
{
    // Declared outside the inner block so that it outlives the monitors and its count can be
    // checked once they are gone.
    InotifyHub otherHub;
    {
        DirectoryEventMonitor first(m_hub, m_watched);
        DirectoryEventMonitor second(m_hub, m_watched);
        DirectoryEventMonitor elsewhere(otherHub, m_watched);
        int deliveries = 0;
        int otherDeliveries = 0;
        ASSERT_TRUE(first.start([&](const DirectoryChangeEvent&) { ++deliveries; }).has_value());
        ASSERT_TRUE(second.start([&](const DirectoryChangeEvent&) { ++deliveries; }).has_value());
        ASSERT_TRUE(elsewhere.start([&](const DirectoryChangeEvent&) { ++otherDeliveries; }).has_value());
        // Two monitors of one folder share one watch, so the count is that of watched folders and
        // not of monitors.
        EXPECT_EQ(m_hub.watchCount(), 1u);
        EXPECT_EQ(otherHub.watchCount(), 1u);
        m_tree.writeFile(QStringLiteral("Downloads/new.txt"));
        // One file is enough: the two monitors on the shared watch each get a delivery, making 2,
        // and the monitor on the other hub gets 1.
        ASSERT_TRUE(waitUntil([&] { return deliveries == 2 && otherDeliveries == 1; }));
    }
    // No monitor was stopped explicitly, so this shows that destruction releases the watch, the
    // shared one included.
    EXPECT_EQ(m_hub.watchCount(), 0u);
    EXPECT_EQ(otherHub.watchCount(), 0u);
}

} // namespace
} // namespace quorvel
