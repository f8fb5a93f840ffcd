/*
 * Calls the work directly or, for root, in a forked child that gives up its ids and sends the text
 * back through a pipe as UTF-8. Whatever the work changes in memory is then lost with the child;
 * only the text returns.
 */
#include "support/WithoutPrivileges.h"

#include <QByteArray>

#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test {

QString textWithoutPrivileges(const std::function<QString()>& work)
{
    if (::geteuid() != 0)
        return work();

    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("child failed: no pipe");
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return QStringLiteral("child failed: no fork");
    }
    if (child == 0) {
        ::close(channel[0]);
        // The group goes first, since after setuid the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const QByteArray text = work().toUtf8();
        const ssize_t written = ::write(channel[1], text.constData(), size_t(text.size()));
        ::_exit(written == text.size() ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[512];
    ssize_t count = 0;
    // Read before waiting: a child with more text than the pipe holds would otherwise block
    // forever.
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, count);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The text carries the raw wait status, so exit code 2 appears as 512 on Linux.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child failed with status %1").arg(status);
    return QString::fromUtf8(text);
}

} // namespace quorvel::test
