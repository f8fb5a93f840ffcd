#include "monitoring/InotifyObjectWatch.h"

#include "monitoring/InotifyEvent.h"
#include "platform/PosixPath.h"

#include <sys/inotify.h>

#include <cerrno>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr quint32 entryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr quint32 selfChanges = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr quint32 directoryMask = entryChanges | selfChanges | IN_ATTRIB | IN_ONLYDIR;
constexpr quint32 fileMask = IN_MODIFY | IN_ATTRIB | selfChanges;

} // namespace

std::expected<std::unique_ptr<InotifyObjectWatch>, int>
InotifyObjectWatch::create(InotifyHub& hub, int descriptor, const struct stat& status, const QString& path,
                           ObjectKind kind, FileChangeKinds eventMask, std::function<void()> onPending)
{
    std::unique_ptr<InotifyObjectWatch> watch(
        new InotifyObjectWatch(hub, status, path, kind, eventMask, std::move(onPending)));
    const quint32 mask = kind == ObjectKind::directory ? directoryMask : fileMask;
    auto registration = hub.addWatch(descriptor, mask, watch.get());
    if (!registration && registration.error() == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
        // Without /proc the object cannot be named by its descriptor: watch the path that was just
        // checked, never following a link that may have replaced it.
        registration = hub.addWatch(PosixPath::encode(path), mask | IN_DONT_FOLLOW, watch.get());
    }
    if (!registration)
        return std::unexpected(registration.error());
    watch->m_registration = *registration;
    return watch;
}

InotifyObjectWatch::InotifyObjectWatch(InotifyHub& hub, const struct stat& status, const QString& path, ObjectKind kind,
                                       FileChangeKinds eventMask, std::function<void()> onPending)
    : m_hub(hub), m_path(path), m_device(status.st_dev), m_inode(status.st_ino), m_kind(kind), m_eventMask(eventMask),
      m_onPending(std::move(onPending))
{
}

InotifyObjectWatch::~InotifyObjectWatch()
{
    m_hub.removeWatch(m_registration);
}

FileChangeKinds InotifyObjectWatch::takePending()
{
    return std::exchange(m_pending, FileChangeKinds());
}

// inotify record → change kinds:
//   folder entry created, removed, moved in or out   write (+ link when the entry is a folder)
//   folder's own attributes (IN_ATTRIB without name) attrib; attributes of its entries are not its change
//   file data written (IN_MODIFY)                    write + extend
//   file attributes, link count (IN_ATTRIB)          attrib
//   IN_DELETE_SELF                                   delete
//   IN_MOVE_SELF                                     rename
//   IN_UNMOUNT, IN_IGNORED (watch gone)              revoke
FileChangeKinds InotifyObjectWatch::kindsOf(quint32 mask, bool hasName) const
{
    FileChangeKinds kinds;
    if (m_kind == ObjectKind::directory) {
        if (hasName && (mask & entryChanges)) {
            kinds |= FileChangeKind::write;
            if (mask & IN_ISDIR)
                kinds |= FileChangeKind::link;
        }
        if (!hasName && (mask & IN_ATTRIB))
            kinds |= FileChangeKind::attrib;
    } else {
        if (mask & IN_MODIFY)
            kinds |= FileChangeKind::write | FileChangeKind::extend;
        if (mask & IN_ATTRIB)
            kinds |= FileChangeKind::attrib;
    }
    if (mask & IN_DELETE_SELF)
        kinds |= FileChangeKind::delete_;
    if (mask & IN_MOVE_SELF)
        kinds |= FileChangeKind::rename;
    if (mask & (IN_UNMOUNT | IN_IGNORED))
        kinds |= FileChangeKind::revoke;
    return kinds;
}

void InotifyObjectWatch::inotifyEvent(const InotifyEvent& event)
{
    FileChangeKinds kinds = kindsOf(event.mask, !event.name.isEmpty());
    if (event.mask & IN_MOVE_SELF)
        m_moved = true;
    // The kernel reports the removal of a file that another process still holds open only once it is
    // closed; the unlink itself shows as a link-count change. Tell it apart by the path no longer
    // naming the watched file (unless the file itself moved, when the path says nothing).
    if (m_kind == ObjectKind::file && (event.mask & IN_ATTRIB) && !m_moved && !namesWatchedObject())
        kinds |= FileChangeKind::delete_;
    add(kinds);
}

bool InotifyObjectWatch::namesWatchedObject() const
{
    struct stat current = {};
    return ::lstat(PosixPath::encode(m_path).constData(), &current) == 0 && current.st_dev == m_device &&
           current.st_ino == m_inode;
}

void InotifyObjectWatch::inotifyOverflow()
{
    // Records were lost, possibly this object's own removal or move: compare the path with the object
    // that was watched, and otherwise assume it changed.
    struct stat current = {};
    if (::lstat(PosixPath::encode(m_path).constData(), &current) != 0)
        add(FileChangeKind::delete_);
    else if (current.st_dev != m_device || current.st_ino != m_inode)
        add(FileChangeKind::rename);
    else
        add(m_kind == ObjectKind::directory ? FileChangeKinds(FileChangeKind::write)
                                            : FileChangeKind::write | FileChangeKind::extend);
}

void InotifyObjectWatch::add(FileChangeKinds kinds)
{
    kinds &= m_eventMask;
    if (!kinds)
        return;
    const bool wasEmpty = !m_pending;
    m_pending |= kinds;
    if (wasEmpty && m_onPending)
        m_onPending();
}

} // namespace quorvel
