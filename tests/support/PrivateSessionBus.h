#pragma once

#include <QProcess>
#include <QString>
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

private:
    QTemporaryDir m_directory;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace quorvel::test
