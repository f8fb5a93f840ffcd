/*
 * Carries SIGINT and SIGTERM from a signal handler to Qt's event loop through a non-blocking pipe.
 * The handler finds the write end in a process-wide atomic, which also serves as the claim that
 * admits one active notifier. Construction claims it before installing the handlers, and
 * destruction restores the handlers before giving it up.
 */
#include "platform/TerminationSignalNotifier.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quorvel {

namespace {

// The handler can reach nothing but this; -1 while no notifier is active.
std::atomic<int> signalPipeWriteEnd{-1};
// A lock taken inside a signal handler could deadlock with the thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void forwardTerminationSignal(int signalNumber)
{
    // The write may change errno under the interrupted code, which could be about to read it.
    const int savedErrno = errno;
    const int descriptor = signalPipeWriteEnd.load(std::memory_order_relaxed);
    if (descriptor >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a pending request, so a lost byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignalNotifier::TerminationSignalNotifier(QObject* parent) : QObject(parent)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd.reset(ends[0]);
    m_writeEnd.reset(ends[1]);

    int expected = -1;
    // Succeeds only if the value is still -1; otherwise another notifier holds the claim and its
    // handlers stay untouched.
    if (!signalPipeWriteEnd.compare_exchange_strong(expected, m_writeEnd.get()))
        return;

    struct ::sigaction action
    {
    };
    action.sa_handler = forwardTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, &m_previousInterrupt) != 0) {
        signalPipeWriteEnd.store(-1);
        return;
    }
    // If this fails, SIGINT gets its earlier handler back, so an inactive notifier diverts neither
    // signal.
    if (::sigaction(SIGTERM, &action, &m_previousTerminate) != 0) {
        ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
        signalPipeWriteEnd.store(-1);
        return;
    }
    m_installed = true;
    m_notifier = new QSocketNotifier(m_readEnd.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalNotifier::readPendingSignals);
}

TerminationSignalNotifier::~TerminationSignalNotifier()
{
    // Left to QObject's destructor, the notifier would outlive m_readEnd, which closes earlier as
    // a member.
    delete m_notifier;
    if (!m_installed)
        return;
    ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
    signalPipeWriteEnd.store(-1);
    // The pipe closes only after no handler can reach it any more.
}

void TerminationSignalNotifier::readPendingSignals()
{
    unsigned char received[16];
    // Drains the pipe until read reports it empty, emitting once per byte in arrival order.
    for (;;) {
        const ssize_t count = ::read(m_readEnd.get(), received, sizeof(received));
        if (count <= 0)
            break;
        for (ssize_t index = 0; index < count; ++index)
            Q_EMIT terminationRequested(int(received[index]));
    }
}

} // namespace quorvel
