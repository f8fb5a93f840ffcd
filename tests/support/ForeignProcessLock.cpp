/*
 * Forks a child that opens the file, takes the lock asked for, reports '1' or '0' through one pipe
 * and then blocks on a second. The constructor waits for the report, so the outcome is settled
 * when it returns. The destructor closes the second pipe, which ends the child, and reaps it.
 */
#include "support/ForeignProcessLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test {

ForeignProcessLock::ForeignProcessLock(const QString& path, Mode mode)
{
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
        return;
    // Encoded before the fork, as the child may not allocate memory.
    const QByteArray encoded = QFile::encodeName(path);
    m_child = ::fork();
    if (m_child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(ready[0]);
        ::close(release[1]);
        // Opened in the child, because a descriptor inherited from the parent would share its
        // flock.
        const int descriptor = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        bool ok = descriptor >= 0;
        // Without LOCK_NB this waits for a conflicting lock to go, and the constructor waits with
        // it, so the caller must not hold one.
        if (ok && mode != Mode::openOnly)
            ok = ::flock(descriptor, mode == Mode::shared ? LOCK_SH : LOCK_EX) == 0;
        const char status = ok ? '1' : '0';
        static_cast<void>(::write(ready[1], &status, 1));
        char ignored;
        static_cast<void>(::read(release[0], &ignored, 1)); // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char status = '0';
    // The parent's write end is closed by now, so a child that dies early ends this read with 0
    // instead of hanging it.
    m_held = m_child > 0 && ::read(ready[0], &status, 1) == 1 && status == '1';
    ::close(ready[0]);
}

ForeignProcessLock::~ForeignProcessLock()
{
    if (m_release >= 0)
        ::close(m_release);
    if (m_child > 0) {
        int status = 0;
        ::waitpid(m_child, &status, 0);
    }
}

} // namespace quorvel::test
