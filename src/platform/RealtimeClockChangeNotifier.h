#pragma once

#include "platform/RealtimeTimer.h"

#include <QObject>

namespace quorvel {

// Reports every set of the wall clock (by the user, an administrator or time synchronisation),
// which no Qt signal does. Steady running of the clock and slewing adjustments are not sets.
class RealtimeClockChangeNotifier : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeClockChangeNotifier(RealtimeTimerCalls calls = liveRealtimeTimerCalls(),
                                         QObject* parent = nullptr);

    // 0 while clock sets are being observed, else the errno that prevents it.
    [[nodiscard]] int error() const { return m_error; }

Q_SIGNALS:
    void clockChanged();

private:
    void armFarAhead();

    RealtimeTimer m_timer;
    int m_error = 0;
};

} // namespace quorvel
