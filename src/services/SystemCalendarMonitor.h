#pragma once

#include "platform/RealtimeClockChangeNotifier.h"
#include "services/LocalTimeFileWatch.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace quorvel {

class InotifyHub;

// The events after which "today" may have become another day without the clock merely running
// on: the clock was set, the system time zone changed, the machine woke from sleep. Each event
// is reported once, on the thread that built the monitor. The zone is read afresh after
// timeZoneChanged() (QTimeZone::systemTimeZone()). Sources that need the system bus are left
// out, silently, when there is none.
class SystemCalendarMonitor : public QObject
{
    Q_OBJECT

public:
    // The running system: the system bus, /etc/localtime and the wall clock. `hub` must outlive the
    // monitor.
    explicit SystemCalendarMonitor(InotifyHub& hub, QObject* parent = nullptr);
    // `systemBus` carries timedated and logind (a disconnected one leaves them out);
    // `localTimePath` names the zone file.
    SystemCalendarMonitor(const QDBusConnection& systemBus, const QString& localTimePath, RealtimeTimerCalls timerCalls,
                          InotifyHub& hub, QObject* parent = nullptr);
    ~SystemCalendarMonitor() override;
    SystemCalendarMonitor(const SystemCalendarMonitor&) = delete;
    SystemCalendarMonitor& operator=(const SystemCalendarMonitor&) = delete;

    // Whether the bus-carried sources (zone changes made through timedated, waking) are watched.
    [[nodiscard]] bool isWatchingSystemBus() const { return m_watchingSystemBus; }

Q_SIGNALS:
    void clockChanged();
    void timeZoneChanged();
    void wokeFromSleep();

private Q_SLOTS:
    void handleTimeDateProperties(const QString& interfaceName, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void handlePrepareForSleep(bool goingToSleep);

private:
    void watchSystemBus();
    void forgetSystemBus();
    void reportTimeZoneChange();

    QDBusConnection m_systemBus;
    bool m_watchingSystemBus = false;
    RealtimeClockChangeNotifier m_clockNotifier;
    LocalTimeFileWatch m_localTimeWatch;
    // One change of the zone arrives through timedated and as several file events: report it once
    // they have settled.
    QTimer m_timeZoneSettling;
};

} // namespace quorvel
