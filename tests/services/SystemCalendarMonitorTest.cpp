/*
 * Feeds a SystemCalendarMonitor from sources the test controls and counts what it reports. The
 * fixture owns a private D-Bus daemon, a temporary tree holding the local-time link, an inotify
 * hub and a fake kernel timer, and makeMonitor() ties the monitor to them with one spy for each of
 * its three signals. Most tests then trigger a source, wait for the first report and keep the
 * event loop turning for another second, so that a duplicate shows up in the spy's count. The
 * monitor has to exist before a test looks at a spy, since the spies are created along with it.
 */
#include "services/SystemCalendarMonitor.h"

#include "monitoring/InotifyHub.h"
#include "support/FakeRealtimeTimer.h"
#include "support/PrivateSessionBus.h"
#include "support/TemporaryTree.h"

#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// An upper bound, not a delay: QSignalSpy::wait() returns as soon as the signal arrives, so only a
// failing run takes the full ten seconds.
constexpr int signalTimeoutMs = 10000;

// Well beyond the time the monitor lets a zone change settle, so a second report of one change
// would arrive within it.
void drainEvents()
{
    // qWait() keeps the event loop running, so late bus messages and timers are still delivered. A
    // plain sleep would hold them back and hide the duplicate.
    QTest::qWait(1000);
}

// The trailing slash matters because zone names are appended directly: "Etc/UTC" becomes
// /usr/share/zoneinfo/Etc/UTC. The row that copies a zone file needs the real files to exist on
// the host.
const QString zoneInfo = QStringLiteral("/usr/share/zoneinfo/");

class SystemCalendarMonitorTest : public ::testing::Test
{
protected:
    SystemCalendarMonitorTest()
    {
        m_localTime = m_tree.makeSymbolicLink(QStringLiteral("etc/localtime"), zoneInfo + QStringLiteral("Etc/UTC"));
    }

    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against a
    // bus that did not start.
    void SetUp() override { ASSERT_TRUE(m_bus.isValid()) << "dbus-daemon could not be started"; }

    std::unique_ptr<SystemCalendarMonitor> makeMonitor(const QDBusConnection& systemBus)
    {
        auto monitor = std::make_unique<SystemCalendarMonitor>(systemBus, m_localTime, m_kernel.calls(), m_hub);
        // The spies attach after construction, so a signal emitted inside the monitor's
        // constructor would not be counted. A further call replaces the spies and with them the
        // earlier counts.
        m_clock = std::make_unique<QSignalSpy>(monitor.get(), &SystemCalendarMonitor::clockChanged);
        m_zone = std::make_unique<QSignalSpy>(monitor.get(), &SystemCalendarMonitor::timeZoneChanged);
        m_wake = std::make_unique<QSignalSpy>(monitor.get(), &SystemCalendarMonitor::wokeFromSleep);
        return monitor;
    }

    // A system service of the test's own, owning `name` on the private bus.
    QDBusConnection startService(const QString& name)
    {
        QDBusConnection service = m_bus.connect();
        // EXPECT is used because ASSERT expands to a bare return, which does not compile in a
        // function that returns a value.
        EXPECT_TRUE(service.isConnected());
        EXPECT_TRUE(service.registerService(name)) << name.toStdString();
        return service;
    }

    void replaceLocalTimeByRename(const char* zone)
    {
        // The new link is staged beside the old one and renamed over it, so the path exists at
        // every moment. std::rename() replaces an existing target, whereas QFile::rename() refuses
        // to. The ASSERT leaves only this helper; the calling test carries on.
        const QString staged =
            m_tree.makeSymbolicLink(QStringLiteral("etc/localtime.new"), zoneInfo + QString::fromLatin1(zone));
        ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(m_localTime).constData()), 0);
    }

    test::TemporaryTree m_tree;
    QString m_localTime;
    test::PrivateSessionBus m_bus;
    InotifyHub m_hub;
    // The fake clock starts at midnight UTC on 29 March 2026, so the clock tests jump from a fixed
    // point and do not depend on the host's time.
    test::FakeRealtimeTimer m_kernel{RealtimeInstant(std::chrono::sys_days(std::chrono::year(2026) / 3 / 29))};
    std::unique_ptr<QSignalSpy> m_clock;
    std::unique_ptr<QSignalSpy> m_zone;
    std::unique_ptr<QSignalSpy> m_wake;
};

QDBusMessage prepareForSleep(bool goingToSleep)
{
    // The single boolean is true just before the machine sleeps and false after it has woken.
    QDBusMessage message =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    message << goingToSleep;
    return message;
}

QDBusMessage timeDatePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                       const QStringList& invalidated)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    // PropertiesChanged belongs to the generic Properties interface, so the interface whose
    // properties changed travels as the first argument. Changed values come next, then the names
    // of properties announced without a value.
    message << interfaceName << changed << invalidated;
    return message;
}

TEST_F(SystemCalendarMonitorTest, WakingIsReportedOnceAndFallingAsleepNotAtAll)
{
    const auto monitor = makeMonitor(m_bus.connect());
    EXPECT_TRUE(monitor->isWatchingSystemBus());
    // The name is claimed only once the monitor is listening, so the monitor has to cope with an
    // owner that turns up later.
    QDBusConnection logind = startService(QStringLiteral("org.freedesktop.login1"));

    ASSERT_TRUE(logind.send(prepareForSleep(true)));
    // D-Bus keeps the order of messages from one connection, so the sleep announcement is handled
    // before the wake report arrives. A report for it would therefore be in the count as well.
    ASSERT_TRUE(logind.send(prepareForSleep(false)));
    ASSERT_TRUE(m_wake->wait(signalTimeoutMs));
    drainEvents();
    EXPECT_EQ(m_wake->count(), 1);
    EXPECT_EQ(m_zone->count(), 0);
    EXPECT_EQ(m_clock->count(), 0);
}

TEST_F(SystemCalendarMonitorTest, SleepSignalFromAnotherSenderIsIgnored)
{
    const auto monitor = makeMonitor(m_bus.connect());
    QDBusConnection logind = startService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection impostor = m_bus.connect();

    // This is the same message, but from a connection that does not own the login1 name. The
    // genuine signal after it proves that the monitor was listening, and the drain gives an extra
    // report time to raise the count above 1.
    ASSERT_TRUE(impostor.send(prepareForSleep(false)));
    ASSERT_TRUE(logind.send(prepareForSleep(false)));
    ASSERT_TRUE(m_wake->wait(signalTimeoutMs));
    drainEvents();
    EXPECT_EQ(m_wake->count(), 1);
}

TEST_F(SystemCalendarMonitorTest, TimeDateReportsOnlyChangesOfTheZone)
{
    const auto monitor = makeMonitor(m_bus.connect());
    // timedated is started on demand: it appears on the bus after the monitor began to listen.
    QDBusConnection timedated = startService(QStringLiteral("org.freedesktop.timedate1"));
    const QString timeDateInterface = QStringLiteral("org.freedesktop.timedate1");

    struct Row
    {
        const char* name;
        QString interfaceName;
        QVariantMap changed;
        QStringList invalidated;
        int expected;
    };
    const Row rows[] = {
        {"zone changed with its value",
         timeDateInterface,
         {{QStringLiteral("Timezone"), QStringLiteral("Europe/Berlin")}},
         {},
         1},
        {"zone invalidated", timeDateInterface, {}, {QStringLiteral("Timezone")}, 1},
        {"synchronisation switched", timeDateInterface, {{QStringLiteral("NTP"), true}}, {}, 0},
        {"other interface",
         QStringLiteral("org.freedesktop.timedate1.Extra"),
         {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}},
         {},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before was drained for a second, so clearing here leaves only this row's reports
        // in the count.
        m_zone->clear();
        ASSERT_TRUE(timedated.send(timeDatePropertiesChanged(row.interfaceName, row.changed, row.invalidated)));
        // Rows that expect nothing rely on the drain alone; waiting for a signal that must not
        // come would cost the full timeout.
        if (row.expected > 0) {
            EXPECT_TRUE(m_zone->wait(signalTimeoutMs));
        }
        drainEvents();
        EXPECT_EQ(m_zone->count(), row.expected);
    }
    EXPECT_EQ(m_wake->count(), 0);
}

TEST_F(SystemCalendarMonitorTest, ZoneFileChangesAreReportedOnceEach)
{
    const auto monitor = makeMonitor(m_bus.connect());

    // Other names in the folder do not concern the zone.
    m_tree.writeFile(QStringLiteral("etc/hostname"), "quorvel");
    // This name begins with the watched one, so a comparison by prefix would wrongly report it.
    m_tree.makeSymbolicLink(QStringLiteral("etc/localtime.old"), zoneInfo + QStringLiteral("Etc/UTC"));
    drainEvents();
    EXPECT_EQ(m_zone->count(), 0);

    struct Row
    {
        const char* name;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"link replaced by a rename", [&] { replaceLocalTimeByRename("Europe/Berlin"); }},
        {"link removed and created again",
         [&] {
             // Removal and creation follow each other with no turn of the event loop between them,
             // and the two must add up to one report.
             ASSERT_TRUE(QFile::remove(m_localTime));
             m_tree.makeSymbolicLink(QStringLiteral("etc/localtime"), zoneInfo + QStringLiteral("Asia/Tokyo"));
         }},
        {"regular file rewritten in place",
         [&] {
             // The link has to go first, because opening it for writing would follow it into the
             // host's zone files.
             ASSERT_TRUE(QFile::remove(m_localTime));
             ASSERT_TRUE(QFile::copy(zoneInfo + QStringLiteral("Etc/UTC"), m_localTime));
             // Swapping the link for a regular file is a zone change of its own. It is drained and
             // cleared so that only the rewrite below is counted.
             drainEvents();
             m_zone->clear();
             QFile file(m_localTime);
             // Truncating keeps the same file under the same name, so this change shows as a write
             // and not as a new directory entry. The data is flushed when the QFile closes at the
             // end of the lambda.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
             QFile zone(zoneInfo + QStringLiteral("America/Santiago"));
             ASSERT_TRUE(zone.open(QIODevice::ReadOnly));
             file.write(zone.readAll());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_zone->clear();
        row.change();
        EXPECT_TRUE(m_zone->wait(signalTimeoutMs));
        drainEvents();
        EXPECT_EQ(m_zone->count(), 1);
    }
}

TEST_F(SystemCalendarMonitorTest, ZoneChangeSeenOnTheBusAndInTheFileIsReportedOnce)
{
    const auto monitor = makeMonitor(m_bus.connect());
    QDBusConnection timedated = startService(QStringLiteral("org.freedesktop.timedate1"));

    // What timedated does: replace the link, then announce the property. A watch of the test's
    // own, sharing the monitor's hub and so its reads, shows when the monitor has seen the file
    // change, so the announcement comes after it.
    LocalTimeFileWatch probe(m_localTime, m_hub);
    QSignalSpy fileChanged(&probe, &LocalTimeFileWatch::changed);
    replaceLocalTimeByRename("Europe/Berlin");
    ASSERT_TRUE(fileChanged.wait(signalTimeoutMs));
    QTest::qWait(50); // the announcement follows a moment later
    ASSERT_TRUE(
        timedated.send(timeDatePropertiesChanged(QStringLiteral("org.freedesktop.timedate1"),
                                                 {{QStringLiteral("Timezone"), QStringLiteral("Europe/Berlin")}}, {})));
    // wait() needs a fresh emission, so this also requires that the monitor had not yet reported
    // the file change when the announcement was sent. The count of 1 then shows that both sources
    // were merged.
    ASSERT_TRUE(m_zone->wait(signalTimeoutMs));
    drainEvents();
    EXPECT_EQ(m_zone->count(), 1);
}

TEST_F(SystemCalendarMonitorTest, ClockSetIsReportedOnce)
{
    const auto monitor = makeMonitor(m_bus.connect());
    m_kernel.setClock(m_kernel.now() + 2h);
    ASSERT_TRUE(m_clock->wait(signalTimeoutMs));
    drainEvents();
    EXPECT_EQ(m_clock->count(), 1);
    EXPECT_EQ(m_zone->count(), 0);
    EXPECT_EQ(m_wake->count(), 0);
}

TEST_F(SystemCalendarMonitorTest, WithoutASystemBusTheOtherSourcesStillWork)
{
    const QDBusConnection absent = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + m_tree.path(QStringLiteral("no-bus-here")), QStringLiteral("absent-system-bus"));
    ASSERT_FALSE(absent.isConnected());
    {
        // The inner block destroys the monitor before its connection is dropped by name below.
        const auto monitor = makeMonitor(absent);
        EXPECT_FALSE(monitor->isWatchingSystemBus());

        // The clock goes backwards here, from 00:00 to 23:00 of the day before, where the test
        // above moves it forwards.
        m_kernel.setClock(m_kernel.now() - 1h);
        ASSERT_TRUE(m_clock->wait(signalTimeoutMs));
        replaceLocalTimeByRename("Asia/Tokyo");
        ASSERT_TRUE(m_zone->wait(signalTimeoutMs));
        drainEvents();
        EXPECT_EQ(m_clock->count(), 1);
        EXPECT_EQ(m_zone->count(), 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("absent-system-bus"));
}

} // namespace
} // namespace quorvel
