/*
 * Tests a notifier that turns a jump of the realtime clock into a Qt signal. The notifier takes
 * its timer calls from a table, so a fake can stand in for the kernel and let a test set the clock
 * and look at the armed moment. One test uses the real calls instead, and one makes timer creation
 * fail.
 */
#include "platform/RealtimeClockChangeNotifier.h"
#include "support/FakeRealtimeTimer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

constexpr int signalTimeoutMs = 10000;

TEST(RealtimeClockChangeNotifierTest, ReportsEveryClockSetAndKeepsWatching)
{
    const RealtimeInstant start{std::chrono::sys_days(std::chrono::year(2026) / 10 / 25)};
    test::FakeRealtimeTimer kernel(start);
    RealtimeClockChangeNotifier notifier(kernel.calls());
    QSignalSpy changed(&notifier, &RealtimeClockChangeNotifier::clockChanged);
    EXPECT_EQ(notifier.error(), 0);
    ASSERT_TRUE(kernel.armedMoment().has_value());
    // The armed moment lies more than a century ahead, beyond where an ordinary clock set lands.
    EXPECT_GT(*kernel.armedMoment(), start + 100 * std::chrono::years(1)) << "a clock set could jump past it";

    // Forward, back, and forward again: each set is seen, so the watch was renewed every time.
    int expected = 0;
    for (const RealtimeInstant setTo : {start + 3h, start - 48h, start + 1s}) {
        kernel.setClock(setTo);
        ASSERT_TRUE(changed.wait(signalTimeoutMs)) << "set #" << expected + 1 << " went unnoticed";
        // Counts 1, 2, 3: a set that raised two signals would fail here as well.
        EXPECT_EQ(changed.count(), ++expected);
        EXPECT_TRUE(kernel.armedMoment().has_value());
    }
}

TEST(RealtimeClockChangeNotifierTest, KernelAcceptsTheWatch)
{
    RealtimeClockChangeNotifier notifier;
    EXPECT_EQ(notifier.error(), 0);
}

TEST(RealtimeClockChangeNotifierTest, MissingTimerIsReportedNotFatal)
{
    test::FakeRealtimeTimer kernel(RealtimeInstant{});
    RealtimeTimerCalls calls = kernel.calls();
    calls.create = []() -> std::expected<UniqueFd, int> { return std::unexpected(EMFILE); };
    RealtimeClockChangeNotifier notifier(std::move(calls));
    EXPECT_EQ(notifier.error(), EMFILE);
}

} // namespace
} // namespace quorvel
