#pragma once

#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyListener.h"
#include "platform/MonotonicClock.h"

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

// An uptime given in seconds, rounded to the clock's nanoseconds.
inline Uptime at(double seconds)
{
    return std::chrono::round<Uptime>(std::chrono::duration<double>(seconds));
}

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

// One nameless kernel record of a watch, as the hub reads it.
inline QByteArray inotifyRecord(int watchDescriptor, quint32 mask)
{
    inotify_event event{};
    event.wd = watchDescriptor;
    event.mask = mask;
    QByteArray bytes(sizeof event, '\0');
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
}

// The record the kernel writes when its queue overflows.
inline QByteArray overflowRecord()
{
    return inotifyRecord(-1, IN_Q_OVERFLOW);
}

// What the kernel writes for each watch on a file system that is being unmounted.
inline QByteArray unmountRecords(int watchDescriptor)
{
    return inotifyRecord(watchDescriptor, IN_UNMOUNT) + inotifyRecord(watchDescriptor, IN_IGNORED);
}

// The kernel watch the hub holds on `path`, found by sharing it for a moment (-1 when there is none).
inline int watchDescriptorOf(InotifyHub& hub, const QString& path)
{
    struct Silent final : InotifyListener
    {
        void inotifyEvent(const InotifyEvent&) override {}
        void inotifyOverflow() override {}
    } listener;
    const std::size_t before = hub.watchCount();
    auto registration = hub.addWatch(QFile::encodeName(path), IN_ATTRIB, &listener);
    if (!registration)
        return -1;
    const bool shared = hub.watchCount() == before;
    const int watchDescriptor = registration->watchDescriptor;
    hub.removeWatch(*registration);
    return shared ? watchDescriptor : -1;
}

inline bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace quorvel::test
