#pragma once

#include "platform/RealtimeTimerCalls.h"

#include <memory>
#include <optional>

namespace quorvel::test {

// Stands in for the kernel's wall-clock timer so tests can set the clock, which they may not do
// on a real machine. The descriptor is a pipe that the fake makes readable when the timer expires
// or the clock is set. It keeps to what the kernel promises: a set of the clock cancels the timer
// (until armed again) and swallows an expiry the set caused.
class FakeRealtimeTimer
{
public:
    explicit FakeRealtimeTimer(RealtimeInstant now);

    // The calls for one timer; the fake follows whatever that timer does.
    [[nodiscard]] RealtimeTimerCalls calls() const;

    // Sets the clock. If the timer is armed it is cancelled and its reader is told.
    void setClock(RealtimeInstant now);
    // The armed moment has come (the clock is moved to it). Fails the test if nothing is armed.
    void expireArmedMoment();

    [[nodiscard]] std::optional<RealtimeInstant> armedMoment() const;
    [[nodiscard]] int armCount() const;
    [[nodiscard]] RealtimeInstant now() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvel::test
