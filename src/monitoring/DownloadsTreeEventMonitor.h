#pragma once

#include "monitoring/DownloadsTreeChangeEvent.h"
#include "monitoring/DownloadsTreeEventMonitorError.h"
#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyListener.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/stat.h>

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quorvel {

// Follows changes anywhere below a root folder and delivers them in batches of absolute paths on the
// main thread, no more often than once per latency window; the first change after a quiet spell is
// delivered at once. It keeps one watch on every folder of the tree, in step with the tree as folders
// appear, move and vanish; a folder that appears is listed right after its watch is placed, so
// entries created inside it before the watch existed are still reported. Batches carry increasing
// identifiers and DownloadsTreeEventFlag bits (a lost-events overflow asks for a full rescan, a moved
// or deleted root says so).
//
// Records describe the tree as it was, while the monitor looks at it as it is: a name may have been
// given to another folder, or a folder moved out and back, before the records are read. Each watched
// folder is known by its inode, and where a record's claim and the inode at the path disagree, or a
// folder turns up again after it was set aside, the monitor walks that sub-tree anew and asks for a
// rescan of it. Its watches leave the hub's reserve to the file and folder monitors; a folder it
// cannot watch is reported for a rescan and tried again later.
class DownloadsTreeEventMonitor : public QObject, private InotifyListener
{
    Q_OBJECT

public:
    using Handler = std::function<void(const DownloadsTreeChangeEvent&)>;
    using Error = DownloadsTreeEventMonitorError;

    // `hub` must outlive the monitor.
    DownloadsTreeEventMonitor(InotifyHub& hub, const QString& rootURL, double latency, QObject* parent = nullptr);
    ~DownloadsTreeEventMonitor() override;

    // Watches the tree; on a running monitor only the handler is replaced.
    std::expected<void, Error> start(Handler handler);
    // Releases every watch; batches already posted are dropped. Safe to repeat.
    void stop();

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] const QString& rootURL() const { return m_rootURL; }
    [[nodiscard]] double latency() const { return m_latency; }
    // Folders currently watched (the root included).
    [[nodiscard]] std::size_t watchedFolderCount() const { return m_folders.size(); }
    // Some folder of the tree could not be watched (it is tried again): changes inside it go unreported.
    [[nodiscard]] bool hasUnwatchedFolders() const { return !m_unwatched.empty(); }

    // Hands every change made before this call to the handler now, in order, instead of at the end
    // of the latency window: the kernel's queued records, the batch being gathered and batches
    // posted but not yet handed over. A caller about to look at the tree thus knows every change
    // its look may already show.
    void deliverPendingNow();

private:
    struct Folder
    {
        int watchDescriptor = -1;
        InotifyHub::Registration registration;
        dev_t device = 0;
        ino_t inode = 0;
        Folder* parent = nullptr;
        QString name;
        std::vector<Folder*> children;
        std::size_t indexInParent = 0;
        quint64 seenMark = 0;
    };
    struct PendingChange
    {
        QString path;
        quint32 flags = 0;
        quint64 id = 0;
    };
    struct UnwatchedFolder
    {
        int parentWatchDescriptor = -1;
        quint64 parentRegistrationId = 0;
        QString name;
    };
    // How a walk treats folders it already watches: `recheck` and `resync` list them again to find
    // what changed unseen (for a sub-tree, for the whole tree); the others trust the table.
    enum class Walk { initial, created, movedIn, recheck, resync, retry };
    // Where adopt() found the folder: newly watched, already in place (or moved within the tree), or
    // back from being set aside, when its sub-tree may have changed unseen.
    enum class Placement { added, known, returned };

    void inotifyEvent(const InotifyEvent& event) override;
    void inotifyOverflow() override;

    void handleSelfEvent(Folder* folder, quint32 mask);
    // Watches the folder `name` inside `parent` (nullptr: the root) and every folder below it. Returns
    // the errno that stopped an initial walk (exhausted limits), 0 otherwise.
    int watchSubtree(Folder* parent, const QString& name, Walk walk);
    // Watches the folder `name` in `directory` (AT_FDCWD: `name` is `path`) and gives its status.
    std::expected<InotifyHub::Registration, int> placeWatch(int directory, const char* name, const QByteArray& path,
                                                            struct stat* status);
    Folder* adopt(InotifyHub::Registration registration, const struct stat& status, Folder* parent, const QString& name,
                  bool parentIsNew, Placement* placement);
    // `checkNames`: another child of that name is displaced (set aside), as one name holds one folder.
    void attach(Folder* folder, Folder* parent, const QString& name, bool checkNames);
    void detach(Folder* folder);
    // Detaches a folder whose place in the tree is not known any more; the drain's end forgets it
    // unless a walk finds it first.
    void setAside(Folder* folder);
    void forgetSubtree(Folder* folder);
    [[nodiscard]] Folder* childNamed(Folder* parent, const QString& name) const;
    [[nodiscard]] QString pathOf(const Folder* folder) const;
    // Attached, through its ancestors, to the root (not set aside or moved away, nor inside such a folder).
    [[nodiscard]] bool isInTree(const Folder* folder) const;
    void resynchronize();
    void retryUnwatched();

    void record(const QString& path, quint32 flags);
    void scheduleSettle();
    void settle();
    // What a settling pass does before it decides when to flush.
    void settleRecords();
    void flush();
    void deliver(QStringList paths, QList<quint32> flags, const QList<quint64>& ids);
    void deliverPosted();

    QString m_rootURL;
    double m_latency;
    InotifyHub& m_hub;
    Handler m_handler;
    bool m_running = false;

    std::unordered_map<int, Folder> m_folders;
    Folder* m_root = nullptr;
    std::unordered_map<quint32, Folder*> m_movedAway; // by rename cookie, until the drain settles
    std::vector<Folder*> m_setAside;                  // detached, place unknown, until the drain settles
    std::vector<UnwatchedFolder> m_unwatched;
    quint64 m_mark = 0;

    std::deque<DownloadsTreeChangeEvent> m_posted; // flushed, waiting for the handler's turn
    std::vector<PendingChange> m_batch;
    QHash<QString, std::size_t> m_batchIndex;
    bool m_settleScheduled = false;
    QTimer m_flushTimer;
    QElapsedTimer m_sinceFlush;
};

} // namespace quorvel
