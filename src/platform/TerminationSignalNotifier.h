#pragma once

#include "platform/UniqueFd.h"

#include <QObject>

#include <signal.h>

class QSocketNotifier;

namespace quorvel {

// Hands SIGINT and SIGTERM to the event loop of the thread that creates it. The handler only
// writes the signal number into a pipe (async-signal-safe); a QSocketNotifier reads it there and
// emits terminationRequested, so the program can stop in its own time. One notifier at a time per
// process; the previous handlers come back when it is destroyed.
class TerminationSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalNotifier(QObject* parent = nullptr);
    ~TerminationSignalNotifier() override;
    TerminationSignalNotifier(const TerminationSignalNotifier&) = delete;
    TerminationSignalNotifier& operator=(const TerminationSignalNotifier&) = delete;

    // False when the pipe or the handlers could not be set up (or another notifier is active); the
    // signals then keep their previous effect.
    [[nodiscard]] bool isActive() const { return m_installed; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPendingSignals();

    UniqueFd m_readEnd;
    UniqueFd m_writeEnd;
    QSocketNotifier* m_notifier = nullptr;
    struct ::sigaction m_previousInterrupt
    {
    };
    struct ::sigaction m_previousTerminate
    {
    };
    bool m_installed = false;
};

} // namespace quorvel
