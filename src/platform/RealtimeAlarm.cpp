#include "platform/RealtimeAlarm.h"

#include <cerrno>
#include <utility>

namespace quorvel {

RealtimeAlarm::RealtimeAlarm(RealtimeTimerCalls calls, QObject* parent) : QObject(parent), m_timer(std::move(calls))
{
    connect(&m_timer, &RealtimeTimer::expired, this, &RealtimeAlarm::fire);
    connect(&m_timer, &RealtimeTimer::clockSet, this, &RealtimeAlarm::reevaluateAfterClockSet);
}

std::expected<void, int> RealtimeAlarm::schedule(const QDateTime& moment)
{
    cancel();
    if (!moment.isValid())
        return std::unexpected(EINVAL);
    const RealtimeInstant instant{std::chrono::milliseconds(moment.toMSecsSinceEpoch())};
    if (auto armed = m_timer.armAt(instant); !armed)
        return armed;
    m_moment = instant;
    return {};
}

void RealtimeAlarm::cancel()
{
    m_moment.reset();
    m_timer.disarm();
}

void RealtimeAlarm::fire()
{
    // An expiry read after cancel() or after firing on a clock set belongs to no moment.
    if (!m_moment)
        return;
    m_moment.reset();
    m_timer.disarm();
    Q_EMIT fired();
}

void RealtimeAlarm::reevaluateAfterClockSet()
{
    if (!m_moment)
        return;
    if (m_timer.now() >= *m_moment) {
        fire();
        return;
    }
    if (!m_timer.armAt(*m_moment)) {
        // Without a timer the moment would pass unnoticed: firing early is the lesser harm, since
        // the owner re-checks the date and schedules again.
        fire();
    }
}

} // namespace quorvel
