/*
 * Checks that calls on an Actor run one at a time, in call order, on the actor's own thread, and
 * that values and exceptions come back through QFuture or co_await. Recorder is the wrapped object
 * for the plain cases and notes the order, thread and overlap of its calls. The destruction cases
 * follow a fixed order: hold the worker inside a read, queue further calls, destroy the actor on a
 * second thread, look at the futures, then let the worker go. Queued reads must be cancelled by
 * then, while queued writes still run.
 */
#include "core/Actor.h"
#include "support/TaskRunner.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <semaphore>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

struct Recorder
{
    std::vector<int> order;
    std::vector<const QThread*> threads;
    int active = 0;
    int maximumActive = 0;

    int record(int value)
    {
        // Two overlapping calls would both be counted here and leave 2 in maximumActive; the sleep
        // below keeps each call inside long enough for an overlap to show.
        maximumActive = std::max(maximumActive, ++active);
        QThread::usleep(200);
        order.push_back(value);
        threads.push_back(QThread::currentThread());
        --active;
        return value * 2;
    }
};

QCoro::Task<std::pair<int, const QThread*>> awaitOne(Actor<Recorder>& actor)
{
    const int doubled = co_await actor.read([](Recorder& r) { return r.record(21); });
    // Read after the co_await, so this is the thread the coroutine resumed on, not the worker.
    co_return std::make_pair(doubled, QThread::currentThread());
}

TEST(ActorTest, RunsReadsAndWritesSeriallyInOrderOffTheMainThread)
{
    Actor<Recorder> actor(std::make_unique<Recorder>(), QStringLiteral("test"));
    std::vector<QFuture<int>> futures;
    for (int i = 0; i < 50; ++i) {
        auto record = [i](Recorder& r) { return r.record(i); };
        futures.push_back(i % 3 == 0 ? actor.read(record) : actor.write(record));
    }
    for (auto& future : futures)
        future.waitForFinished();

    // Queued behind the 50 recorded calls; the lambda returns a copy made on the worker, so the
    // checks below touch no shared state.
    const auto state = actor.read([](Recorder& r) { return r; }).result();
    ASSERT_EQ(state.order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(state.order[size_t(i)], i);
    EXPECT_EQ(state.maximumActive, 1);
    for (const QThread* thread : state.threads) {
        EXPECT_EQ(thread, actor.thread());
        EXPECT_NE(thread, QThread::currentThread());
    }
    EXPECT_TRUE(actor.thread()->objectName().startsWith(QStringLiteral("com.tessmark.Quorvel.test.")));
}

TEST(ActorTest, CoroutineResumesOnTheMainThreadWithTheValue)
{
    Actor<Recorder> actor(std::make_unique<Recorder>(), QStringLiteral("test"));
    const auto result = test::runTask(awaitOne(actor));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->first, 42);
    EXPECT_EQ(result->second, QThread::currentThread());
}

TEST(ActorTest, ExceptionReachesTheFuture)
{
    Actor<Recorder> actor(std::make_unique<Recorder>(), QStringLiteral("test"));
    auto future = actor.write([](Recorder&) -> int { throw std::runtime_error("boom"); });
    EXPECT_THROW(future.waitForFinished(), std::runtime_error);
}

// What the wrapped object has seen lives outside it, so it can be checked after the actor is gone.
struct Ledger
{
    // Neither pointer is owned: both targets must outlive the actor, because queued writes still
    // run during its destruction.
    std::vector<int>* entries;
    std::atomic<int>* readsRun;
};

// The first call holds the worker until the test lets it go, so every later call is still queued
// when destruction starts.
class ActorDestructionTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves a test early; without this a still joinable thread would end the
    // program in its destructor.
    ~ActorDestructionTest() override { releaseWorkerAndFinishDestruction(); }

    void holdWorkerInARead()
    {
        m_runningRead = m_actor->read([this](Ledger& ledger) {
            m_workerHeld.count_down();
            // Bounded only so that a broken actor fails the test instead of hanging it.
            static_cast<void>(m_release.try_acquire_for(std::chrono::seconds(30)));
            return int(ledger.entries->size());
        });
        // Without this wait the first read might still be queued when destruction starts and be
        // cancelled like the rest.
        m_workerHeld.wait();
    }

    void destroyOnAnotherThread()
    {
        // m_actor belongs to this thread until it is joined, so the test must queue its calls
        // before and not touch the pointer meanwhile.
        m_destroyer = std::thread([this] { m_actor.reset(); });
    }

    void releaseWorkerAndFinishDestruction()
    {
        // Runs once from the test and again from the fixture's destructor; a second release could
        // push the binary semaphore past its maximum of 1.
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
        if (m_destroyer.joinable())
            m_destroyer.join();
        m_actor.reset();
    }

    std::vector<int> m_entries;
    std::atomic<int> m_readsRun = 0;

private:
    std::latch m_workerHeld{1};
    std::binary_semaphore m_release{0};
    bool m_released = false;
    std::thread m_destroyer;

protected:
    std::unique_ptr<Actor<Ledger>> m_actor =
        std::make_unique<Actor<Ledger>>(std::make_unique<Ledger>(&m_entries, &m_readsRun), QStringLiteral("test"));
    QFuture<int> m_runningRead;
};

TEST_F(ActorDestructionTest, QueuedWritesStillRunWhileQueuedReadsAreCancelledAtOnce)
{
    holdWorkerInARead();
    std::vector<QFuture<void>> writes;
    std::vector<QFuture<int>> reads;
    for (int i = 0; i < 6; ++i) {
        writes.push_back(m_actor->write([i](Ledger& ledger) { ledger.entries->push_back(i); }));
        reads.push_back(m_actor->read([](Ledger& ledger) {
            ++*ledger.readsRun;
            return int(ledger.entries->size());
        }));
    }

    destroyOnAnotherThread();
    // Each read finishes while the worker is still held by the first call: destruction did not queue
    // behind it.
    for (size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(reads[i].waitForFinished(), ActorCallCancelled);
        EXPECT_TRUE(reads[i].isCanceled());
        // Still unfinished here, which shows the cancellation came before the worker was released.
        EXPECT_FALSE(m_runningRead.isFinished());
    }
    releaseWorkerAndFinishDestruction();

    EXPECT_EQ(m_readsRun, 0);
    EXPECT_EQ(m_entries, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(writes[i].isFinished());
        EXPECT_FALSE(writes[i].isCanceled());
    }
    // The read that was already running when destruction began delivered its answer.
    ASSERT_TRUE(m_runningRead.isFinished());
    ASSERT_FALSE(m_runningRead.isCanceled());
    // The size was taken before the first queued write ran, hence 0.
    EXPECT_EQ(m_runningRead.result(), 0);
}

QCoro::Task<QString> awaitRead(QFuture<int> read)
{
    try {
        co_return QString::number(co_await read);
    } catch (const ActorCallCancelled&) {
        co_return QStringLiteral("cancelled");
    }
}

TEST_F(ActorDestructionTest, CoroutineAwaitingACancelledReadGetsTheCancellation)
{
    holdWorkerInARead();
    auto awaited = awaitRead(m_actor->read([](Ledger& ledger) { return int(ledger.entries->size()); }));
    destroyOnAnotherThread();
    const auto outcome = test::runTask(std::move(awaited));
    releaseWorkerAndFinishDestruction();

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, QStringLiteral("cancelled"));
}

} // namespace
} // namespace quorvel
