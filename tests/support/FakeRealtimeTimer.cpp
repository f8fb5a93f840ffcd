/*
 * Simulates a timer with a fake clock, an armed moment and a pending result, all in one State
 * shared with the functions from calls, which keep it alive after the fake is gone. setClock and
 * expireArmedMoment turn an armed moment into a pending result and make the pipe readable; consume
 * takes the result and empties the pipe. The create function must run before that, since it
 * supplies the write end.
 */
#include "support/FakeRealtimeTimer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel::test {

// The pipe holds one byte exactly while pending has a value; that byte is what wakes whoever polls
// the descriptor.
struct FakeRealtimeTimer::State
{
    RealtimeInstant now;
    std::optional<RealtimeInstant> armed;
    // What the next read reports: 0 for an expiry, ECANCELED for a clock set.
    std::optional<int> pending;
    int armCount = 0;
    UniqueFd writeEnd;

    void makePending(int result)
    {
        // A result that replaces an unread one adds no second byte, so a single read always
        // empties the pipe.
        const bool wasReadable = pending.has_value();
        pending = result;
        if (!wasReadable) {
            const char byte = 1;
            EXPECT_EQ(::write(writeEnd.get(), &byte, 1), 1);
        }
    }

    void clearPending(int readEnd)
    {
        if (!pending)
            return;
        pending.reset();
        char byte = 0;
        EXPECT_EQ(::read(readEnd, &byte, 1), 1);
    }
};

FakeRealtimeTimer::FakeRealtimeTimer(RealtimeInstant now) : m_state(std::make_shared<State>())
{
    m_state->now = now;
}

RealtimeTimerCalls FakeRealtimeTimer::calls() const
{
    const std::shared_ptr<State> state = m_state;
    RealtimeTimerCalls calls;
    calls.create = [state]() -> std::expected<UniqueFd, int> {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return std::unexpected(errno);
        state->writeEnd.reset(ends[1]);
        return UniqueFd(ends[0]);
    };
    calls.armAt = [state](int descriptor, RealtimeInstant moment) {
        // Arming again drops the unread result of the earlier arming. A moment already past does
        // not expire by itself; the test must call expireArmedMoment.
        state->clearPending(descriptor);
        state->armed = moment;
        ++state->armCount;
        return 0;
    };
    calls.disarm = [state](int descriptor) {
        state->clearPending(descriptor);
        state->armed.reset();
        return 0;
    };
    calls.consume = [state](int descriptor) {
        if (!state->pending)
            return EAGAIN;
        // Copied first, because clearPending resets the value.
        const int result = *state->pending;
        state->clearPending(descriptor);
        return result;
    };
    calls.now = [state] { return state->now; };
    return calls;
}

void FakeRealtimeTimer::setClock(RealtimeInstant now)
{
    m_state->now = now;
    if (!m_state->armed)
        return;
    // Disarmed, so a second clock set before the next arming reports nothing. A jump beyond the
    // armed moment still reports ECANCELED, not an expiry.
    m_state->armed.reset();
    m_state->makePending(ECANCELED);
}

void FakeRealtimeTimer::expireArmedMoment()
{
    ASSERT_TRUE(m_state->armed.has_value()) << "no moment is armed";
    // The clock never moves backwards here: at 50 with 40 armed, it stays 50.
    m_state->now = std::max(m_state->now, *m_state->armed);
    m_state->armed.reset();
    m_state->makePending(0);
}

std::optional<RealtimeInstant> FakeRealtimeTimer::armedMoment() const
{
    return m_state->armed;
}

int FakeRealtimeTimer::armCount() const
{
    return m_state->armCount;
}

RealtimeInstant FakeRealtimeTimer::now() const
{
    return m_state->now;
}

} // namespace quorvel::test
