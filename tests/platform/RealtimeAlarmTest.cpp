/*
 * Tests an alarm for wall clock moments, first with real short delays and then with a fake timer
 * whose clock can be set. Silence is proven by a second alarm due later: once that has fired, the
 * silent one has had its chance. The fixture tests hand the alarm the fake's calls, so clock jumps
 * and expiry happen on command, while the signals still arrive through the event loop.
 */
#include "platform/RealtimeAlarm.h"
#include "support/FakeRealtimeTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Generous: other suites share the machine's two cores.
constexpr int signalTimeoutMs = 10000;

QDateTime fromNow(std::chrono::milliseconds offset)
{
    // UTC keeps the offset exact, whatever the local time zone does.
    return QDateTime::currentDateTimeUtc().addMSecs(offset.count());
}

RealtimeInstant instantOf(const QDateTime& moment)
{
    return RealtimeInstant(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
}

// Another alarm due after the moments a test expects to stay silent: once it has fired, they
// would have fired too.
struct Sentinel
{
    explicit Sentinel(std::chrono::milliseconds offset) { EXPECT_TRUE(alarm.schedule(fromNow(offset))); }
    // The count comes first because wait() notices only signals emitted during the wait; one that
    // had already arrived would otherwise run into the timeout.
    bool waitUntilFired() { return spy.count() > 0 || spy.wait(signalTimeoutMs); }

    // Must be declared before the spy, which connects to it. Both exist before the constructor
    // body schedules, so no signal is missed.
    RealtimeAlarm alarm;
    QSignalSpy spy{&alarm, &RealtimeAlarm::fired};
};

TEST(RealtimeAlarmTest, FiresOnceAtAMomentJustAhead)
{
    RealtimeAlarm alarm;
    QSignalSpy fired(&alarm, &RealtimeAlarm::fired);
    ASSERT_TRUE(alarm.schedule(fromNow(50ms)));
    EXPECT_TRUE(alarm.isScheduled());

    ASSERT_TRUE(fired.wait(signalTimeoutMs));
    EXPECT_FALSE(alarm.isScheduled());
    Sentinel later(100ms);
    ASSERT_TRUE(later.waitUntilFired());
    EXPECT_EQ(fired.count(), 1);
}

TEST(RealtimeAlarmTest, CancelledOrReplacedMomentsStaySilent)
{
    RealtimeAlarm cancelled;
    QSignalSpy cancelledFired(&cancelled, &RealtimeAlarm::fired);
    ASSERT_TRUE(cancelled.schedule(fromNow(50ms)));
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isScheduled());

    RealtimeAlarm postponed;
    QSignalSpy postponedFired(&postponed, &RealtimeAlarm::fired);
    ASSERT_TRUE(postponed.schedule(fromNow(50ms)));
    // A new schedule replaces the pending one, so the 50 ms moment must no longer fire.
    ASSERT_TRUE(postponed.schedule(fromNow(1h)));

    RealtimeAlarm advanced;
    QSignalSpy advancedFired(&advanced, &RealtimeAlarm::fired);
    ASSERT_TRUE(advanced.schedule(fromNow(1h)));
    // The reverse case: an earlier moment must not wait for the hour first set.
    ASSERT_TRUE(advanced.schedule(fromNow(50ms)));

    // Due well after the 50 ms moments, so it outlasts all three alarms' chance to fire early.
    Sentinel later(200ms);
    ASSERT_TRUE(later.waitUntilFired());
    EXPECT_EQ(cancelledFired.count(), 0);
    EXPECT_EQ(postponedFired.count(), 0);
    EXPECT_TRUE(postponed.isScheduled());
    EXPECT_EQ(advancedFired.count(), 1);
}

TEST(RealtimeAlarmTest, MomentAlreadyPastFiresAtOnce)
{
    struct Row
    {
        const char* name;
        QDateTime moment;
    };
    // The last row has a negative count of milliseconds since the epoch, which must still be taken
    // as past and not as invalid.
    const Row rows[] = {
        {"an hour ago", fromNow(-1h)},
        {"the epoch itself", QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc())},
        {"before the epoch", QDateTime(QDate(1969, 7, 20), QTime(20, 17), QTimeZone::utc())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RealtimeAlarm alarm;
        QSignalSpy fired(&alarm, &RealtimeAlarm::fired);
        ASSERT_TRUE(alarm.schedule(row.moment));
        // Only a signal emitted during the wait counts, so the alarm has to fire from the event
        // loop and not from inside schedule().
        EXPECT_TRUE(fired.wait(signalTimeoutMs));
        EXPECT_EQ(fired.count(), 1);
    }
}

TEST(RealtimeAlarmTest, InvalidMomentIsRefused)
{
    RealtimeAlarm alarm;
    // Gives the refusal something to clear; otherwise the last check would hold trivially.
    ASSERT_TRUE(alarm.schedule(fromNow(1h)));
    const auto refused = alarm.schedule(QDateTime());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), EINVAL);
    EXPECT_FALSE(alarm.isScheduled()) << "the refused schedule replaced the earlier moment";
}

// Member order matters: the fake needs the start time, the alarm the fake's calls, and the spy the
// alarm. Destruction runs in reverse, so the alarm is gone before the fake it calls.
class RealtimeAlarmClockSetTest : public ::testing::Test
{
protected:
    const RealtimeInstant m_start = instantOf(QDateTime(QDate(2026, 3, 28), QTime(22, 0), QTimeZone::utc()));
    // The 250 ms show that the fraction of a second reaches the armed moment unrounded.
    const QDateTime m_moment = QDateTime(QDate(2026, 3, 28), QTime(23, 0, 0, 250), QTimeZone::utc());
    test::FakeRealtimeTimer m_kernel{m_start};
    RealtimeAlarm m_alarm{m_kernel.calls()};
    QSignalSpy m_fired{&m_alarm, &RealtimeAlarm::fired};
};

TEST_F(RealtimeAlarmClockSetTest, ClockSetPastTheMomentFiresOnce)
{
    ASSERT_TRUE(m_alarm.schedule(m_moment));
    ASSERT_EQ(m_kernel.armedMoment(), instantOf(m_moment));

    // The clock jumps from 22:00 to 23:01:00.250, a minute past the moment, without the timer
    // itself expiring.
    m_kernel.setClock(instantOf(m_moment) + 1min);
    ASSERT_TRUE(m_fired.wait(signalTimeoutMs));
    EXPECT_EQ(m_fired.count(), 1);
    EXPECT_FALSE(m_alarm.isScheduled());
    EXPECT_FALSE(m_kernel.armedMoment().has_value()) << "nothing is left to wait for";
}

TEST_F(RealtimeAlarmClockSetTest, ClockSetBeforeTheMomentKeepsWaitingForIt)
{
    ASSERT_TRUE(m_alarm.schedule(m_moment));
    const int armedBefore = m_kernel.armCount();

    // Both directions short of the moment: back a day, and forward but not past it.
    for (const RealtimeInstant setTo : {m_start - 24h, instantOf(m_moment) - 1s}) {
        m_kernel.setClock(setTo);
        // The alarm reacts from the event loop, so the test lets it run until a moment is armed
        // again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_kernel.armedMoment().has_value(); }, signalTimeoutMs));
        EXPECT_EQ(m_kernel.armedMoment(), instantOf(m_moment));
    }
    // Exactly one new arming for each of the two clock changes.
    EXPECT_EQ(m_kernel.armCount(), armedBefore + 2);
    EXPECT_EQ(m_fired.count(), 0);
    EXPECT_TRUE(m_alarm.isScheduled());

    // Shows that the alarm re-armed after the jumps is still a working one, not just marked as
    // scheduled.
    m_kernel.expireArmedMoment();
    ASSERT_TRUE(m_fired.wait(signalTimeoutMs));
    EXPECT_EQ(m_fired.count(), 1);
}

} // namespace
} // namespace quorvel
