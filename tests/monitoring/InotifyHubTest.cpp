/*
 * Exercises the hub that spreads inotify records from the kernel over registered listeners.
 * Listeners of the same folder share one kernel watch but keep their own registration and event
 * mask, and the watch lasts until its last registration is released or the kernel drops it. The
 * tests cause real changes in a temporary tree, wait for the records and compare what each
 * listener stored; the overflow record and the watch limit are set artificially. Registrations
 * must be released before the hub is destroyed, which the fixture does for those passed through
 * keep().
 */
#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyEvent.h"
#include "monitoring/InotifyListener.h"

#include "MonitoringTestSupport.h"
#include "support/TemporaryTree.h"

#include <QDir>

#include <sys/inotify.h>

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

using test::waitUntil;

// Both vectors grow by one per event, so the same index in masks and names belongs to the same
// event. Overflows arrive through a separate call and leave the vectors untouched.
struct RecordingListener final : InotifyListener
{
    void inotifyEvent(const InotifyEvent& event) override
    {
        masks.push_back(event.mask);
        names.push_back(event.name.toByteArray());
    }
    void inotifyOverflow() override { ++overflows; }

    std::vector<quint32> masks;
    std::vector<QByteArray> names;
    int overflows = 0;
};

class InotifyHubTest : public ::testing::Test
{
protected:
    InotifyHubTest() { m_folder = m_tree.makeDirectory(QStringLiteral("watched")); }
    // The hub is destroyed with no watch left, as it requires.
    ~InotifyHubTest() override
    {
        // Taken by reference because removeWatch() also resets the handle it is given.
        for (InotifyHub::Registration& registration : m_kept)
            m_hub.removeWatch(registration);
    }

    // Keeps a successful registration until the test ends; hands the result on unchanged.
    std::expected<InotifyHub::Registration, int> keep(std::expected<InotifyHub::Registration, int> registration)
    {
        if (registration)
            m_kept.push_back(*registration);
        return registration;
    }

    test::TemporaryTree m_tree;
    QString m_folder;
    InotifyHub m_hub;
    std::vector<InotifyHub::Registration> m_kept;
};

TEST_F(InotifyHubTest, ListenersOfOneFolderShareOneKernelWatchAndSeeOnlyTheirKinds)
{
    RecordingListener creations;
    RecordingListener deletions;
    // The two masks differ, so the shared kernel watch has to cover both, and the hub must then
    // sort the records by each listener's own mask.
    auto first = m_hub.addWatch(QFile::encodeName(m_folder), IN_CREATE | IN_ONLYDIR, &creations);
    auto second = m_hub.addWatch(QFile::encodeName(m_folder), IN_DELETE, &deletions);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->watchDescriptor, second->watchDescriptor);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(m_hub.watchCount(), 1u);

    const QString file = m_tree.writeFile(QStringLiteral("watched/a.txt"));
    ASSERT_TRUE(QFile::remove(file));
    // The creation precedes the deletion in the kernel's queue, so once the deletion has arrived
    // the creation count is final too.
    ASSERT_TRUE(waitUntil([&] { return !deletions.masks.empty(); }));
    ASSERT_EQ(creations.masks.size(), 1u);
    EXPECT_TRUE(creations.masks[0] & IN_CREATE);
    EXPECT_EQ(creations.names[0], QByteArrayLiteral("a.txt"));
    ASSERT_EQ(deletions.masks.size(), 1u);
    EXPECT_TRUE(deletions.masks[0] & IN_DELETE);

    // The second listener keeps the shared watch alive alone; releasing twice is harmless.
    m_hub.removeWatch(*first);
    // The handle was reset by the first call. If it still counted, this second release could take
    // away the watch that the other listener needs.
    m_hub.removeWatch(*first);
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(m_hub.watchCount(), 1u);
    const QString again = m_tree.writeFile(QStringLiteral("watched/b.txt"));
    ASSERT_TRUE(QFile::remove(again));
    ASSERT_TRUE(waitUntil([&] { return deletions.masks.size() == 2; }));
    // Still one: b.txt was created after the first listener had been released.
    EXPECT_EQ(creations.masks.size(), 1u);
    m_hub.removeWatch(*second);
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

TEST_F(InotifyHubTest, WatchDroppedByTheKernelIsReportedAndForgotten)
{
    RecordingListener listener;
    auto registration = m_hub.addWatch(QFile::encodeName(m_folder), IN_DELETE_SELF, &listener);
    ASSERT_TRUE(registration);
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    // The kernel sends IN_IGNORED last, when the watch itself is gone. It reaches the listener
    // although its mask asked for IN_DELETE_SELF alone.
    ASSERT_TRUE(waitUntil([&] { return !listener.masks.empty() && (listener.masks.back() & IN_IGNORED); }));
    EXPECT_TRUE(listener.masks.front() & IN_DELETE_SELF);
    EXPECT_EQ(m_hub.watchCount(), 0u);
    // The stale handle is released without touching any other watch.
    m_hub.removeWatch(*registration);
    EXPECT_EQ(m_hub.watchCount(), 0u);
}

TEST_F(InotifyHubTest, OverflowReachesEveryListenerOnceAndAddFailuresCarryErrno)
{
    RecordingListener first;
    RecordingListener second;
    ASSERT_TRUE(keep(m_hub.addWatch(QFile::encodeName(m_folder), IN_CREATE, &first)));
    ASSERT_TRUE(
        keep(m_hub.addWatch(QFile::encodeName(m_tree.makeDirectory(QStringLiteral("other"))), IN_CREATE, &first)));
    ASSERT_TRUE(keep(m_hub.addWatch(QFile::encodeName(m_folder), IN_CREATE, &second)));
    m_hub.processRecordsForTesting(test::overflowRecord());
    // This listener is registered for two folders but is told once: overflows go out per listener,
    // not per registration.
    EXPECT_EQ(first.overflows, 1);
    EXPECT_EQ(second.overflows, 1);
    EXPECT_TRUE(first.masks.empty());

    // The error is the plain errno value: ENOENT for a path that does not exist, and ENOTDIR
    // below, because IN_ONLYDIR makes the kernel refuse a file.
    const auto missing = m_hub.addWatch(QFile::encodeName(m_tree.path(QStringLiteral("missing"))), IN_CREATE, &first);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
    const QString file = m_tree.writeFile(QStringLiteral("file.txt"));
    const auto notFolder = m_hub.addWatch(QFile::encodeName(file), IN_CREATE | IN_ONLYDIR, &first);
    ASSERT_FALSE(notFolder);
    EXPECT_EQ(notFolder.error(), ENOTDIR);
    // Three registrations cover two folders, and the two failed attempts added nothing.
    EXPECT_EQ(m_hub.watchCount(), 2u);
}

TEST_F(InotifyHubTest, WatchesBelowTheReserveStopShortOfTheLimitWhileFullBudgetWatchesMayReachIt)
{
    // 256 of 258 watches are kept in reserve: two are left for watches that must leave it alone.
    m_hub.setWatchLimitForTesting(258);
    ASSERT_EQ(m_hub.watchReserve(), 256u);
    std::vector<QByteArray> folders;
    // One folder more than the limit: indexes 0 to 257 fill it, and 258 is the one to be refused.
    for (int index = 0; index < 259; ++index)
        folders.push_back(QFile::encodeName(m_tree.makeDirectory(QStringLiteral("many/%1").arg(index))));
    RecordingListener listener;
    const auto add = [&](std::size_t index, InotifyHub::WatchBudget budget) {
        return keep(m_hub.addWatch(folders[index], IN_CREATE | IN_ONLYDIR, &listener, budget));
    };
    const auto belowReserve = InotifyHub::WatchBudget::belowReserve;
    const auto full = InotifyHub::WatchBudget::full;

    ASSERT_TRUE(add(0, belowReserve));
    ASSERT_TRUE(add(1, belowReserve));
    // Two watches exist and 258 - 256 = 2 are allowed below the reserve, so a third new folder is
    // turned away with the kernel's own error for an exhausted limit.
    const auto intoReserve = add(2, belowReserve);
    ASSERT_FALSE(intoReserve);
    EXPECT_EQ(intoReserve.error(), ENOSPC);
    EXPECT_EQ(m_hub.watchCount(), 2u);
    // Sharing a watch that exists costs no kernel watch, so it is not refused.
    EXPECT_TRUE(add(0, belowReserve));

    // Adds 256 watches to the two already there, which reaches the limit of 258 exactly.
    for (std::size_t index = 2; index < 258; ++index)
        ASSERT_TRUE(add(index, full)) << index;
    EXPECT_EQ(m_hub.watchCount(), 258u);
    const auto beyondLimit = add(258, full);
    ASSERT_FALSE(beyondLimit);
    EXPECT_EQ(beyondLimit.error(), ENOSPC);
    EXPECT_EQ(m_hub.watchCount(), 258u);

    // The records of a refused folder reach nobody: the kernel watch was taken back.
    m_tree.writeFile(QStringLiteral("many/258/refused.txt"));
    m_tree.writeFile(QStringLiteral("many/257/accepted.txt"));
    ASSERT_TRUE(waitUntil([&] { return !listener.names.empty(); }));
    EXPECT_EQ(listener.names, std::vector<QByteArray>{QByteArrayLiteral("accepted.txt")});
}

TEST(InotifyHubReserveTest, ReserveIsTheLargerOf256WatchesAndTwoPercentOfTheLimit)
{
    struct Row
    {
        std::size_t limit;
        std::size_t reserve;
    };
    // Two percent of 12800 is exactly 256, where both rules meet. Fractions round up: 12801 gives
    // 256.02 and so 257, and 1048576 gives 20971.52 and so 20972. For 8192 the share is about 164,
    // so the minimum of 256 holds, as it does for a limit of zero.
    const std::vector<Row> rows{
        {0, 256}, {8192, 256}, {12800, 256}, {12801, 257}, {100000, 2000}, {1048576, 20972},
    };
    // One hub serves all rows, so the reserve has to follow each newly set limit.
    InotifyHub hub;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        hub.setWatchLimitForTesting(row.limit);
        EXPECT_EQ(hub.watchReserve(), row.reserve);
    }
}

} // namespace
} // namespace quorvel
