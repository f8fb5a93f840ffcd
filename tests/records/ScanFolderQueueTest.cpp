/*
 * Checks how walkers share folders through a bounded queue, from handing over a folder to the end
 * of the walk. A second thread blocks in take() while the test thread offers folders, and
 * wantsFolder() tells when that thread is really waiting. An accepted folder is moved into the
 * queue, a refused one stays whole with the caller. An empty result from take() means either that
 * all walkers ran out of work or that the queue was stopped, and isStopped() tells the two apart.
 */
#include "records/ScanFolderQueue.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <fcntl.h>

#include <future>
#include <thread>

namespace quorvel {
namespace {

ScanFolder folderNamed(const char* relativePath)
{
    ScanFolder folder;
    // Opening "/" gives a real descriptor whatever the relative path says, so isValid() shows
    // whether a folder was moved away or kept.
    folder.descriptor = UniqueFd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    folder.relativePath = relativePath;
    return folder;
}

// Waits, with a generous limit, until the condition holds.
template <typename Condition> bool eventually(Condition condition)
{
    QDeadlineTimer deadline(30'000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ScanFolderQueueTest, HandsFoldersToAWaitingWalkerAndEndsWhenAllWait)
{
    ScanFolderQueue queue(2, 1);
    ScanFolder root = folderNamed("");
    ASSERT_TRUE(queue.offer(root));
    EXPECT_FALSE(root.descriptor.isValid()); // moved into the queue
    const std::optional<ScanFolder> first = queue.take();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->relativePath, "");
    EXPECT_TRUE(first->descriptor.isValid());
    EXPECT_FALSE(queue.wantsFolder()); // nobody waits yet

    // The other walker waits; a folder offered now reaches it.
    auto other = std::async(std::launch::async, [&queue] { return queue.take(); });
    // Without this wait the folder could be offered before the other thread reaches take(), and
    // the handover to a waiting walker would go untested.
    ASSERT_TRUE(eventually([&queue] { return queue.wantsFolder(); }));
    ScanFolder handed = folderNamed("a");
    ASSERT_TRUE(queue.offer(handed));
    const std::optional<ScanFolder> received = other.get();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->relativePath, "a");

    // Full: the folder stays with the caller.
    ScanFolder queued = folderNamed("b");
    ASSERT_TRUE(queue.offer(queued));
    ScanFolder refused = folderNamed("c");
    EXPECT_FALSE(queue.offer(refused));
    EXPECT_TRUE(refused.descriptor.isValid());
    EXPECT_EQ(refused.relativePath, "c");
    EXPECT_EQ(queue.take()->relativePath, "b");

    // Both walkers out of work: the walk is over for both.
    auto last = std::async(std::launch::async, [&queue] { return queue.take(); });
    // Whichever thread calls take() first blocks until the other does too.
    EXPECT_FALSE(queue.take().has_value());
    EXPECT_FALSE(last.get().has_value());
    EXPECT_FALSE(queue.isStopped());
}

TEST(ScanFolderQueueTest, StopReleasesAWaitingWalkerAndRefusesFolders)
{
    ScanFolderQueue queue(2, 2);
    auto waiting = std::async(std::launch::async, [&queue] { return queue.take(); });
    ASSERT_TRUE(eventually([&queue] { return queue.wantsFolder(); }));
    queue.stop();
    EXPECT_FALSE(waiting.get().has_value());
    EXPECT_TRUE(queue.isStopped());
    ScanFolder folder = folderNamed("a");
    EXPECT_FALSE(queue.offer(folder));
    EXPECT_TRUE(folder.descriptor.isValid());
    EXPECT_FALSE(queue.take().has_value());
}

} // namespace
} // namespace quorvel
