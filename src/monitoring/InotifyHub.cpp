/*
 * Turns one inotify descriptor into calls on many listeners. addWatch places a kernel watch,
 * checks it against the budget and lets subscribe record the listener under the returned watch
 * descriptor. When the notifier fires or readPendingEvents is called, readAvailable fills the
 * buffer, process cuts it into records and dispatch looks up the subscribers. Two tables must stay
 * in step: m_watches holds the subscribers of a kernel watch, m_listeners counts registrations per
 * listener for overflow broadcasts. Listeners run synchronously and may change both tables, so the
 * delivery loops work on copies.
 */
#include "monitoring/InotifyHub.h"

#include "monitoring/InotifyEvent.h"
#include "monitoring/InotifyListener.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>

#include <sys/inotify.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
// Bounds one activation so a continuous flood cannot starve the event loop; the notifier fires again.
constexpr int maximumReadsPerActivation = 64;
// The kernel reports these without being asked, so subscriber masks need not contain them;
// dispatch adds them to its filter.
constexpr quint32 alwaysDelivered = IN_IGNORED | IN_UNMOUNT;
// These steer inotify_add_watch and are not event kinds, so subscribe strips them from the stored
// mask.
constexpr quint32 addFlags = IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
constexpr std::size_t minimumReserve = 256;
// The limit may be raised while the process runs; a refused watch looks again, but not on every refusal.
constexpr qint64 limitRereadIntervalMs = 1000;

} // namespace

InotifyHub::InotifyHub(QObject* parent) : QObject(parent), m_buffer(new char[bufferSize])
{
    // Non-blocking mode lets readAvailable read until the queue is empty without hanging the event
    // loop.
    m_descriptor.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_descriptor) {
        m_initializationError = errno;
        return;
    }
    m_notifier = new QSocketNotifier(m_descriptor.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyHub::readAvailable);
    readSystemWatchLimit();
}

// The notifier is deleted by hand because members are destroyed before QObject deletes its
// children; otherwise it would outlive the descriptor it polls.
InotifyHub::~InotifyHub()
{
    // A watch left here belongs to a listener that would outlive the hub and call into it later.
    Q_ASSERT_X(m_watches.empty(), "InotifyHub", "destroyed while a listener still holds a watch");
    // Closing the instance releases every kernel watch at once.
    delete m_notifier;
}

std::expected<InotifyHub::Registration, int> InotifyHub::addWatch(const QByteArray& path, quint32 flags,
                                                                  InotifyListener* listener, WatchBudget budget)
{
    if (!m_descriptor)
        return std::unexpected(m_initializationError);
    const int watchDescriptor = ::inotify_add_watch(m_descriptor.get(), path.constData(), flags | IN_MASK_ADD);
    if (watchDescriptor < 0)
        return std::unexpected(errno);
    // The kernel returns the existing descriptor for an inode already watched, so an unknown one
    // means this call created the watch. The budget can therefore be checked only afterwards, and
    // a refused watch is taken back.
    if (!m_watches.contains(watchDescriptor) && !allowsNewWatch(budget)) {
        ::inotify_rm_watch(m_descriptor.get(), watchDescriptor);
        return std::unexpected(ENOSPC);
    }
    return subscribe(watchDescriptor, flags, listener);
}

std::expected<InotifyHub::Registration, int> InotifyHub::addWatch(int descriptor, quint32 flags,
                                                                  InotifyListener* listener, WatchBudget budget)
{
    // The descriptor's magic link in /proc resolves to the very object it refers to.
    const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
    // The /proc entry is itself a link and must be followed to reach the object, hence
    // IN_DONT_FOLLOW is dropped.
    return addWatch(link, flags & ~IN_DONT_FOLLOW, listener, budget);
}

std::size_t InotifyHub::watchReserve() const
{
    // Two percent rounded up: a limit of 65536 gives 1310 + 1 = 1311, while 8192 gives 164 and is
    // raised to 256.
    const std::size_t share = m_watchLimit / 50 + (m_watchLimit % 50 != 0 ? 1 : 0);
    return std::max(minimumReserve, share);
}

std::size_t InotifyHub::allowedWatches(WatchBudget budget) const
{
    if (budget == WatchBudget::full)
        return m_watchLimit;
    // The min keeps the unsigned subtraction from wrapping: a limit of 100 with a reserve of 256
    // allows 0 watches.
    return m_watchLimit - std::min(m_watchLimit, watchReserve());
}

bool InotifyHub::allowsNewWatch(WatchBudget budget)
{
    if (m_watches.size() < allowedWatches(budget))
        return true;
    if (m_watchLimitFixed || (m_sinceLimitRead.isValid() && m_sinceLimitRead.elapsed() < limitRereadIntervalMs))
        return false;
    readSystemWatchLimit();
    return m_watches.size() < allowedWatches(budget);
}

void InotifyHub::readSystemWatchLimit()
{
    m_sinceLimitRead.start();
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    bool valid = false;
    const qulonglong limit = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toULongLong(&valid) : 0;
    // Unreadable: only the kernel's own refusal limits the watches.
    m_watchLimit = valid ? std::size_t(limit) : std::numeric_limits<std::size_t>::max();
}

std::expected<InotifyHub::Registration, int> InotifyHub::subscribe(int watchDescriptor, quint32 flags,
                                                                   InotifyListener* listener)
{
    // Ids start at 1 because 0 marks an empty Registration. They tell apart subscribers that share
    // one watch descriptor.
    const quint64 id = m_nextId++;
    m_watches[watchDescriptor].push_back(Subscriber{listener, flags & ~addFlags, id});
    // Counted per registration, so a listener with three watches still gets a single overflow call
    // and stays listed until the third is gone.
    ++m_listeners[listener];
    return Registration{watchDescriptor, id};
}

void InotifyHub::removeWatch(Registration& registration)
{
    // Resetting the caller's handle first makes a second call with it a no-op.
    const Registration taken = std::exchange(registration, Registration{});
    if (!taken.isValid())
        return;
    const auto watch = m_watches.find(taken.watchDescriptor);
    if (watch == m_watches.end())
        return;
    auto& subscribers = watch->second;
    const auto subscriber =
        std::find_if(subscribers.begin(), subscribers.end(), [&](const Subscriber& s) { return s.id == taken.id; });
    if (subscriber == subscribers.end())
        return;
    InotifyListener* const listener = subscriber->listener;
    subscribers.erase(subscriber);
    forgetListener(listener);
    if (subscribers.empty()) {
        // Removing the watch makes the kernel queue an IN_IGNORED record; with the entry already
        // erased, dispatch ignores it.
        m_watches.erase(watch);
        ::inotify_rm_watch(m_descriptor.get(), taken.watchDescriptor);
    }
}

void InotifyHub::forgetListener(InotifyListener* listener)
{
    const auto counted = m_listeners.find(listener);
    if (counted != m_listeners.end() && --counted->second == 0)
        m_listeners.erase(counted);
}

QString InotifyHub::describeError(int errorNumber)
{
    if (errorNumber == ENOSPC)
        return InotifyHub::tr("The limit of watched folders and files (fs.inotify.max_user_watches) is exhausted");
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

void InotifyHub::processRecordsForTesting(const QByteArray& records)
{
    process(records.constData(), std::size_t(records.size()));
}

void InotifyHub::readAvailable()
{
    for (int reads = 0; reads < maximumReadsPerActivation; ++reads) {
        const ssize_t length = ::read(m_descriptor.get(), m_buffer.get(), bufferSize);
        if (length < 0 && errno == EINTR)
            continue;
        // An empty queue ends here with EAGAIN, as does any error other than EINTR.
        if (length <= 0)
            return;
        process(m_buffer.get(), std::size_t(length));
    }
}

void InotifyHub::process(const char* data, std::size_t length)
{
    std::size_t offset = 0;
    while (offset + sizeof(inotify_event) <= length) {
        // Copied out because the bytes at this offset need not be aligned for inotify_event.
        inotify_event header;
        std::memcpy(&header, data + offset, sizeof header);
        // With a 16-byte header, "a.txt" padded to 16 bytes makes a 32-byte record, and the
        // listener sees a name of 5 bytes.
        const std::size_t recordLength = sizeof(inotify_event) + header.len;
        if (offset + recordLength > length)
            return;
        const char* name = data + offset + sizeof(inotify_event);
        // The kernel pads names with NULs up to an alignment boundary.
        const QByteArrayView nameView(name, qsizetype(header.len ? ::strnlen(name, header.len) : 0));
        offset += recordLength;
        // An overflow record belongs to no watch (its descriptor is -1), so it goes to all
        // listeners instead of through the table.
        if (header.mask & IN_Q_OVERFLOW)
            broadcastOverflow();
        else
            dispatch(header.wd, header.mask, header.cookie, nameView);
    }
}

bool InotifyHub::isSubscribed(int watchDescriptor, quint64 id) const
{
    const auto watch = m_watches.find(watchDescriptor);
    if (watch == m_watches.end())
        return false;
    return std::any_of(watch->second.begin(), watch->second.end(), [&](const Subscriber& s) { return s.id == id; });
}

void InotifyHub::dispatch(int watchDescriptor, quint32 mask, quint32 cookie, QByteArrayView name)
{
    const auto watch = m_watches.find(watchDescriptor);
    if (watch == m_watches.end())
        return; // a watch released before its last records were read
    // Listeners may add or remove watches while being called: work on a copy and re-check each one.
    const Subscribers subscribers = watch->second;
    for (const Subscriber& subscriber : subscribers) {
        // The id is looked up in the live table because an earlier listener in this loop may have
        // released this subscription, and its listener may be gone.
        if (!(mask & (subscriber.mask | alwaysDelivered)) || !isSubscribed(watchDescriptor, subscriber.id))
            continue;
        subscriber.listener->inotifyEvent(InotifyEvent{watchDescriptor, subscriber.id, mask, cookie, name});
    }
    if (mask & IN_IGNORED) {
        // The kernel has dropped the watch (object deleted, file system unmounted).
        const auto dropped = m_watches.find(watchDescriptor);
        // Looked up again since the calls above may have erased the entry or rehashed the table.
        if (dropped == m_watches.end())
            return;
        for (const Subscriber& subscriber : dropped->second)
            forgetListener(subscriber.listener);
        // Handles the listeners still hold become stale; removeWatch finds no matching id for them
        // and returns.
        m_watches.erase(dropped);
    }
}

void InotifyHub::broadcastOverflow()
{
    std::vector<InotifyListener*> listeners;
    listeners.reserve(m_listeners.size());
    for (const auto& [listener, count] : m_listeners)
        listeners.push_back(listener);
    for (InotifyListener* listener : listeners) {
        // The copied pointer is compared, not dereferenced, until the table confirms that the
        // listener still holds a registration.
        if (m_listeners.contains(listener))
            listener->inotifyOverflow();
    }
}

} // namespace quorvel
