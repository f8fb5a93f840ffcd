#include "platform/RealtimeClockChangeNotifier.h"

#include <limits>
#include <utility>

namespace quorvel {

RealtimeClockChangeNotifier::RealtimeClockChangeNotifier(RealtimeTimerCalls calls, QObject* parent)
    : QObject(parent), m_timer(std::move(calls))
{
    connect(&m_timer, &RealtimeTimer::clockSet, this, [this] {
        armFarAhead();
        Q_EMIT clockChanged();
    });
    // The timer only exists to be cancelled; should it ever expire, it must keep watching.
    connect(&m_timer, &RealtimeTimer::expired, this, &RealtimeClockChangeNotifier::armFarAhead);
    armFarAhead();
}

void RealtimeClockChangeNotifier::armFarAhead()
{
    // The latest instant the type holds: no clock set can jump past it, so only sets wake us.
    const auto armed = m_timer.armAt(RealtimeInstant::max());
    m_error = armed ? 0 : armed.error();
}

} // namespace quorvel
