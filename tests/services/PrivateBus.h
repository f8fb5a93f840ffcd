#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvel::test {

// A message bus of the test's own (a dbus-daemon started for it and stopped afterwards), so
// fake system services can be run without touching the machine's buses.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    // A new client connection to the bus; closed when the bus is stopped.
    [[nodiscard]] QDBusConnection connect();

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connectionNames;
};

} // namespace quorvel::test
