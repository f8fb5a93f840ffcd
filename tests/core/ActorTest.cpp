#include "core/Actor.h"
#include "support/TaskRunner.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThread>

#include <gtest/gtest.h>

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
    const int doubled = co_await actor.call([](Recorder& r) { return r.record(21); });
    co_return std::make_pair(doubled, QThread::currentThread());
}

TEST(ActorTest, RunsCallsSeriallyInOrderOffTheMainThread)
{
    Actor<Recorder> actor(std::make_unique<Recorder>(), QStringLiteral("test"));
    std::vector<QFuture<int>> futures;
    for (int i = 0; i < 50; ++i)
        futures.push_back(actor.call([i](Recorder& r) { return r.record(i); }));
    for (auto& future : futures)
        future.waitForFinished();

    const auto state = actor.call([](Recorder& r) { return r; }).result();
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
    auto future = actor.call([](Recorder&) -> int { throw std::runtime_error("boom"); });
    EXPECT_THROW(future.waitForFinished(), std::runtime_error);
}

} // namespace
} // namespace quorvel
