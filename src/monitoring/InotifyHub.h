#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVarLengthArray>

#include <expected>
#include <limits>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace quorvel {

class InotifyListener;

// The process's one inotify instance, read on the thread that created it (the main thread) through a
// socket notifier, multiplexing kernel watch descriptors to any number of listeners. Two listeners
// watching the same inode share one kernel watch: the hub counts them and removes the kernel watch
// with the last one. Masks are only ever widened (IN_MASK_ADD) so one listener never narrows
// another's; each listener is handed only the kinds it asked for.
//
// The controller owns the hub and hands it to every monitor; there is no hidden global instance. The
// hub must outlive every watch: each listener releases its registrations before the hub is
// destroyed. A listener that outlives its hub holds a dangling reference, a programming error that
// debug builds catch when the hub is destroyed with watches left.
class InotifyHub : public QObject
{
    Q_OBJECT

public:
    // A listener's hold on a kernel watch. Stale handles (the kernel dropped the watch) are harmless.
    struct Registration
    {
        int watchDescriptor = -1;
        quint64 id = 0;
        [[nodiscard]] bool isValid() const { return id != 0; }
    };

    // Who may use the last watches below the limit. The tree monitor's watches grow with the user's
    // folders; leaving it a reserve short of the limit keeps room for the file and folder watches that
    // decide whether a download is filed. Only this hub's own watches are counted: those of other
    // processes of the user are not known to it.
    enum class WatchBudget { full, belowReserve };

    // Must be created on the thread whose event loop reads it (the main thread).
    explicit InotifyHub(QObject* parent = nullptr);
    // Every registration must have been released by then.
    ~InotifyHub() override;
    InotifyHub(const InotifyHub&) = delete;
    InotifyHub& operator=(const InotifyHub&) = delete;

    // Adds or shares a watch on `path` (bytes as given to the kernel). `flags` may carry IN_ONLYDIR,
    // IN_DONT_FOLLOW and IN_EXCL_UNLINK beside the event bits. Fails with the errno of inotify.
    // A new kernel watch beyond what `budget` allows fails with ENOSPC, as the kernel's limit does;
    // sharing a watch that exists costs nothing and always succeeds.
    [[nodiscard]] std::expected<Registration, int>
    addWatch(const QByteArray& path, quint32 flags, InotifyListener* listener, WatchBudget budget = WatchBudget::full);
    // Same, for the object behind an open descriptor (O_PATH is enough), so the object that was
    // checked is the one watched even if its path changes meanwhile.
    [[nodiscard]] std::expected<Registration, int> addWatch(int descriptor, quint32 flags, InotifyListener* listener,
                                                            WatchBudget budget = WatchBudget::full);
    // Releases the registration and, when it was the last one, the kernel watch. Resets it.
    void removeWatch(Registration& registration);

    // Number of kernel watches the hub holds.
    [[nodiscard]] std::size_t watchCount() const { return m_watches.size(); }
    // The part of the watch limit (fs.inotify.max_user_watches unless a test set one) that only
    // WatchBudget::full may use: 256 watches or 2 % of the limit, whichever is larger.
    [[nodiscard]] std::size_t watchReserve() const;
    // errno of inotify_init1, 0 when the instance exists.
    [[nodiscard]] int initializationError() const { return m_initializationError; }

    // The message shown for an errno of opening or watching; the exhausted watch limit gets a text
    // that names the limit instead of the kernel's misleading "No space left on device".
    [[nodiscard]] static QString describeError(int errorNumber);

    // Reads and dispatches, right now, the records the kernel has queued, so a listener can account
    // for every change made before this call without waiting for the event loop.
    void readPendingEvents() { readAvailable(); }

    // Feeds raw inotify records through the same parsing and dispatch as the kernel read loop, so
    // tests can produce records the kernel emits only under conditions a test cannot arrange.
    void processRecordsForTesting(const QByteArray& records);
    // Makes this hub refuse new kernel watches beyond `limit` with ENOSPC, as an exhausted
    // fs.inotify.max_user_watches does, without touching the machine-wide setting. The reserve
    // follows the limit.
    void setWatchLimitForTesting(std::size_t limit)
    {
        m_watchLimit = limit;
        m_watchLimitFixed = true;
    }

private:
    struct Subscriber
    {
        InotifyListener* listener = nullptr;
        quint32 mask = 0;
        quint64 id = 0;
    };

    void readAvailable();
    void process(const char* data, std::size_t length);
    void dispatch(int watchDescriptor, quint32 mask, quint32 cookie, QByteArrayView name);
    void broadcastOverflow();
    [[nodiscard]] bool isSubscribed(int watchDescriptor, quint64 id) const;
    std::expected<Registration, int> subscribe(int watchDescriptor, quint32 flags, InotifyListener* listener);
    [[nodiscard]] bool allowsNewWatch(WatchBudget budget);
    [[nodiscard]] std::size_t allowedWatches(WatchBudget budget) const;
    void readSystemWatchLimit();
    void forgetListener(InotifyListener* listener);

    UniqueFd m_descriptor;
    int m_initializationError = 0;
    QSocketNotifier* m_notifier = nullptr;
    // Nearly every kernel watch has one or two listeners: keep them inline.
    using Subscribers = QVarLengthArray<Subscriber, 2>;
    // Table nodes come from a pool: watching a tree of many folders costs few heap allocations.
    std::pmr::unsynchronized_pool_resource m_nodePool;
    std::pmr::unordered_map<int, Subscribers> m_watches{&m_nodePool};
    std::unordered_map<InotifyListener*, std::size_t> m_listeners;
    quint64 m_nextId = 1;
    std::size_t m_watchLimit = std::numeric_limits<std::size_t>::max();
    bool m_watchLimitFixed = false;
    QElapsedTimer m_sinceLimitRead;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace quorvel
