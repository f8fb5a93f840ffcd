#include "platform/RealtimeTimer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <utility>

namespace quorvel {

RealtimeTimer::RealtimeTimer(RealtimeTimerCalls calls, QObject* parent) : QObject(parent), m_calls(std::move(calls))
{
    auto descriptor = m_calls.create();
    if (!descriptor) {
        m_initializationError = descriptor.error();
        return;
    }
    m_descriptor = std::move(*descriptor);
    m_notifier = new QSocketNotifier(m_descriptor.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RealtimeTimer::readAvailable);
}

RealtimeTimer::~RealtimeTimer()
{
    // The notifier must stop watching before the descriptor closes.
    delete m_notifier;
}

std::expected<void, int> RealtimeTimer::armAt(RealtimeInstant moment)
{
    if (!m_descriptor)
        return std::unexpected(m_initializationError);
    if (const int error = m_calls.armAt(m_descriptor.get(), moment); error != 0)
        return std::unexpected(error);
    return {};
}

void RealtimeTimer::disarm()
{
    if (m_descriptor)
        m_calls.disarm(m_descriptor.get());
}

void RealtimeTimer::readAvailable()
{
    switch (m_calls.consume(m_descriptor.get())) {
    case 0:
        Q_EMIT expired();
        return;
    case ECANCELED:
        Q_EMIT clockSet();
        return;
    case EAGAIN:
    case EINTR:
        return; // disarmed or re-armed since the descriptor became readable
    default:
        // A timer descriptor that cannot be read would keep the notifier firing forever.
        m_notifier->setEnabled(false);
        return;
    }
}

} // namespace quorvel
