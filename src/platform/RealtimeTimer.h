#pragma once

#include "platform/RealtimeTimerCalls.h"
#include "platform/UniqueFd.h"

#include <QObject>

#include <expected>

class QSocketNotifier;

namespace quorvel {

// One absolute wall-clock timer that also reports every set of the clock, delivered on the thread
// that created it. Being absolute, it is not late by the time the machine slept, which a monotonic
// timer would be. A set of the clock may swallow an expiry that it caused, so after clockSet() the
// owner compares its moment with now() and arms the timer again.
class RealtimeTimer : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeTimer(RealtimeTimerCalls calls = liveRealtimeTimerCalls(), QObject* parent = nullptr);
    ~RealtimeTimer() override;
    RealtimeTimer(const RealtimeTimer&) = delete;
    RealtimeTimer& operator=(const RealtimeTimer&) = delete;

    // Arms the timer for `moment`, replacing any earlier one; a moment already past expires at once.
    [[nodiscard]] std::expected<void, int> armAt(RealtimeInstant moment);
    void disarm();
    [[nodiscard]] RealtimeInstant now() const { return m_calls.now(); }

    // errno of creating the kernel timer, 0 when it exists.
    [[nodiscard]] int initializationError() const { return m_initializationError; }

Q_SIGNALS:
    void expired();
    void clockSet();

private:
    void readAvailable();

    RealtimeTimerCalls m_calls;
    UniqueFd m_descriptor;
    int m_initializationError = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorvel
