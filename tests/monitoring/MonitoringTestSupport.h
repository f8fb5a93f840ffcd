#pragma once

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <sys/inotify.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace quorvel::test {

// Generous: other suites share the machine's two cores.
inline constexpr int eventTimeoutMs = 10000;

inline bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, eventTimeoutMs);
}

// Lets queued work run for a while, for checks that something did NOT happen. Tests prefer a later
// sentinel event where one exists.
inline void drainEvents()
{
    QTest::qWait(150);
}

// The record the kernel writes when its queue overflows.
inline QByteArray overflowRecord()
{
    inotify_event event{};
    event.wd = -1;
    event.mask = IN_Q_OVERFLOW;
    QByteArray bytes(sizeof event, '\0');
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
}

inline bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace quorvel::test
