#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::test {

// A D-Bus daemon of its own for one test, configured without service activation so that nothing from
// the machine's desktop can appear on it. Stopped when the object is destroyed.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    [[nodiscard]] bool isValid() const { return !m_address.isEmpty(); }
    // The address clients connect to; empty when the daemon did not start.
    [[nodiscard]] const QString& address() const { return m_address; }
    // Why the daemon did not start.
    [[nodiscard]] const QString& errorString() const { return m_error; }
    // A new client connection of its own to the bus; closed when the bus is stopped.
    [[nodiscard]] QDBusConnection connect();

private:
    QTemporaryDir m_directory;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connectionNames;
};

} // namespace quorvel::test
