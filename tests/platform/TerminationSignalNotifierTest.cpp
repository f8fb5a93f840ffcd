#include "platform/TerminationSignalNotifier.h"

#include <QSignalSpy>
#include <QTest>

#include <signal.h>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

using Handler = void (*)(int);

Handler currentHandler(int signalNumber)
{
    struct ::sigaction current
    {
    };
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

} // namespace

TEST(TerminationSignalNotifier, deliversSignalsOnTheEventLoopAndRestoresTheirHandlers)
{
    const Handler interruptBefore = currentHandler(SIGINT);
    const Handler terminateBefore = currentHandler(SIGTERM);
    {
        const TerminationSignalNotifier notifier;
        ASSERT_TRUE(notifier.isActive());
        // One at a time: a second one stays inactive and leaves the first in charge.
        EXPECT_FALSE(TerminationSignalNotifier().isActive());

        QSignalSpy requested(&notifier, &TerminationSignalNotifier::terminationRequested);
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        // Nothing is emitted from inside the handler, only from the event loop.
        EXPECT_EQ(requested.count(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return requested.count() == 2; }, 10000));
        EXPECT_EQ(requested.at(0).at(0).toInt(), SIGINT);
        EXPECT_EQ(requested.at(1).at(0).toInt(), SIGTERM);
    }
    EXPECT_EQ(currentHandler(SIGINT), interruptBefore);
    EXPECT_EQ(currentHandler(SIGTERM), terminateBefore);
}
