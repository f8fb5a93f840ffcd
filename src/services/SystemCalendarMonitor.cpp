/*
 * Merges the clock notifier, the zone file watch and two D-Bus subscriptions into three signals.
 * Clock changes and wake-ups are passed on directly. Zone changes, whether from the file watch or
 * from timedated, only start one shared single-shot timer, and its timeout refreshes libc's zone
 * before the signal goes out. The bus subscriptions are made in the constructor and taken back in
 * the destructor.
 */
#include "services/SystemCalendarMonitor.h"

#include "monitoring/InotifyHub.h"

#include <time.h>

namespace quorvel {

namespace {

constexpr auto timeZoneSettlingInterval = std::chrono::milliseconds(400);

const QString timeDateService = QStringLiteral("org.freedesktop.timedate1");
const QString timeDatePath = QStringLiteral("/org/freedesktop/timedate1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChanged = QStringLiteral("PropertiesChanged");
const QString timeZoneProperty = QStringLiteral("Timezone");

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString prepareForSleep = QStringLiteral("PrepareForSleep");

// QtDBus looks these slots up by their text at run time. Renaming a slot or changing its
// parameters without changing the string still compiles, but connect() then returns false.
const char* const timeDatePropertiesSlot = SLOT(handleTimeDateProperties(QString, QVariantMap, QStringList));
const char* const prepareForSleepSlot = SLOT(handlePrepareForSleep(bool));

} // namespace

SystemCalendarMonitor::SystemCalendarMonitor(InotifyHub& hub, QObject* parent)
    : SystemCalendarMonitor(QDBusConnection::systemBus(), QStringLiteral("/etc/localtime"), liveRealtimeTimerCalls(),
                            hub, parent)
{
}

SystemCalendarMonitor::SystemCalendarMonitor(const QDBusConnection& systemBus, const QString& localTimePath,
                                             RealtimeTimerCalls timerCalls, InotifyHub& hub, QObject* parent)
    : QObject(parent), m_systemBus(systemBus), m_clockNotifier(std::move(timerCalls)),
      m_localTimeWatch(localTimePath, hub)
{
    connect(&m_clockNotifier, &RealtimeClockChangeNotifier::clockChanged, this, &SystemCalendarMonitor::clockChanged);

    m_timeZoneSettling.setSingleShot(true);
    m_timeZoneSettling.setInterval(timeZoneSettlingInterval);
    connect(&m_timeZoneSettling, &QTimer::timeout, this, &SystemCalendarMonitor::reportTimeZoneChange);
    // Starting a running timer restarts it, so each further event postpones the report: events at
    // 0, 100 and 300 ms give one report at about 700 ms.
    connect(&m_localTimeWatch, &LocalTimeFileWatch::changed, &m_timeZoneSettling, qOverload<>(&QTimer::start));

    watchSystemBus();
}

SystemCalendarMonitor::~SystemCalendarMonitor()
{
    forgetSystemBus();
}

void SystemCalendarMonitor::watchSystemBus()
{
    if (!m_systemBus.isConnected())
        return;
    // Matched by service name: timedated is started on demand and need not run yet.
    const bool timeDate = m_systemBus.connect(timeDateService, timeDatePath, propertiesInterface, propertiesChanged,
                                              this, timeDatePropertiesSlot);
    const bool login =
        m_systemBus.connect(loginService, loginPath, loginManagerInterface, prepareForSleep, this, prepareForSleepSlot);
    // True only when both subscriptions succeed. If just one does, its events are still delivered
    // although isWatchingSystemBus() says false.
    m_watchingSystemBus = timeDate && login;
}

void SystemCalendarMonitor::forgetSystemBus()
{
    if (!m_systemBus.isConnected())
        return;
    // The arguments must be the same as in watchSystemBus(), because a subscription is found again
    // by all of them together.
    m_systemBus.disconnect(timeDateService, timeDatePath, propertiesInterface, propertiesChanged, this,
                           timeDatePropertiesSlot);
    m_systemBus.disconnect(loginService, loginPath, loginManagerInterface, prepareForSleep, this, prepareForSleepSlot);
}

void SystemCalendarMonitor::handleTimeDateProperties(const QString& interfaceName, const QVariantMap& changed,
                                                     const QStringList& invalidated)
{
    // The signal's first argument names the interface whose properties changed. timedated's
    // interface is spelled like its service, so the one constant serves for both.
    if (interfaceName != timeDateService)
        return;
    // A property can be announced with its new value or merely as invalidated. Either will do
    // here, since the value itself is not used.
    if (changed.contains(timeZoneProperty) || invalidated.contains(timeZoneProperty))
        m_timeZoneSettling.start();
}

void SystemCalendarMonitor::handlePrepareForSleep(bool goingToSleep)
{
    // logind sends true before the machine sleeps and false after it resumes, so only false means
    // waking.
    if (!goingToSleep)
        Q_EMIT wokeFromSleep();
}

void SystemCalendarMonitor::reportTimeZoneChange()
{
    // Qt re-reads the zone's name whenever /etc/localtime has come to denote another file, so a
    // fresh QTimeZone::systemTimeZone() already sees the new zone. libc keeps its own copy for
    // local-time conversions until tzset() asks it to look again.
    ::tzset();
    // Emitted after tzset(), so that directly connected slots already convert local times in the
    // new zone.
    Q_EMIT timeZoneChanged();
}

} // namespace quorvel
