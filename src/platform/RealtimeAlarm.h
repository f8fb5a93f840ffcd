#pragma once

#include "platform/RealtimeTimer.h"

#include <QDateTime>
#include <QObject>

#include <expected>
#include <optional>

namespace quorvel {

// Fires once at an absolute wall-clock moment. It keeps counting while the machine sleeps (a
// moment passed during sleep fires on waking) and follows sets of the clock: a jump past the
// moment fires it, a jump back leaves it waiting for the moment itself.
class RealtimeAlarm : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeAlarm(RealtimeTimerCalls calls = liveRealtimeTimerCalls(), QObject* parent = nullptr);

    // Replaces any earlier moment. A moment already past fires at once. Fails with EINVAL for an
    // invalid moment, or with the kernel's errno; the alarm is then not scheduled.
    [[nodiscard]] std::expected<void, int> schedule(const QDateTime& moment);
    void cancel();
    [[nodiscard]] bool isScheduled() const { return m_moment.has_value(); }

Q_SIGNALS:
    void fired();

private:
    void fire();
    void reevaluateAfterClockSet();

    RealtimeTimer m_timer;
    std::optional<RealtimeInstant> m_moment;
};

} // namespace quorvel
