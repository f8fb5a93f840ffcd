#include "monitoring/DownloadsTreeEventMonitor.h"

#include "monitoring/DownloadsTreeEventFlag.h"
#include "monitoring/InotifyEvent.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>

namespace quorvel {

namespace {

namespace Flag = DownloadsTreeEventFlag;

constexpr quint32 folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// Identifiers increase across every tree monitor of the process, like the platform's event ids.
quint64 nextEventId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

QString joined(const QString& directory, const QString& name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

// The name as recorded text; nothing for names that are not valid UTF-8, which are never recorded.
std::optional<QString> recordableName(const char* name)
{
    const char* byte = name;
    for (; *byte; ++byte) {
        if (static_cast<unsigned char>(*byte) >= 0x80)
            break;
    }
    if (!*byte)
        return QString::fromLatin1(name, byte - name);
    if (!PosixPath::isRepresentableName(name))
        return std::nullopt;
    return QFile::decodeName(name);
}

// File systems known to keep a folder's link count at 2 + its number of sub-folders.
bool countsSubfoldersInLinks(const QByteArray& path)
{
    struct statfs information = {};
    if (::statfs(path.constData(), &information) != 0)
        return false;
    switch (static_cast<unsigned long>(information.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x01021994UL: // tmpfs
    case 0x58465342UL: // xfs
    case 0xF2F52010UL: // f2fs
        return true;
    default:
        return false;
    }
}

bool namesFolder(const QByteArray& path, dev_t device, ino_t inode)
{
    struct stat current = {};
    return ::lstat(path.constData(), &current) == 0 && S_ISDIR(current.st_mode) && current.st_dev == device &&
           current.st_ino == inode;
}

} // namespace

DownloadsTreeEventMonitor::DownloadsTreeEventMonitor(InotifyHub& hub, const QString& rootURL, double latency,
                                                     QObject* parent)
    : QObject(parent), m_rootURL(PosixPath::standardized(rootURL)), m_latency(latency), m_hub(hub)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &DownloadsTreeEventMonitor::flush);
}

DownloadsTreeEventMonitor::~DownloadsTreeEventMonitor()
{
    stop();
}

std::expected<void, DownloadsTreeEventMonitor::Error> DownloadsTreeEventMonitor::start(Handler handler)
{
    m_handler = std::move(handler);
    if (m_running)
        return {};

    struct stat status = {};
    const bool readable = ::lstat(PosixPath::encode(m_rootURL).constData(), &status) == 0;
    if (!readable || !S_ISDIR(status.st_mode)) {
        const int error = readable ? ENOTDIR : errno;
        m_handler = nullptr;
        return std::unexpected(Error::unableToCreateStream(m_rootURL, error));
    }
    const int error = watchSubtree(nullptr, QString(), Walk::initial);
    if (error || !m_root) {
        // No partial tree: a watch limit hit halfway would silently leave folders unobserved.
        stop();
        return std::unexpected(Error::unableToStartStream(m_rootURL, error));
    }
    m_running = true;
    m_sinceFlush.invalidate();
    return {};
}

void DownloadsTreeEventMonitor::stop()
{
    m_running = false;
    m_handler = nullptr;
    m_flushTimer.stop();
    m_sinceFlush.invalidate();
    m_batch.clear();
    m_batchIndex.clear();
    m_movedAway.clear();
    m_setAside.clear();
    m_unwatched.clear();
    for (auto& [watchDescriptor, folder] : m_folders)
        m_hub.removeWatch(folder.registration);
    m_folders.clear();
    m_root = nullptr;
}

int DownloadsTreeEventMonitor::watchSubtree(Folder* parent, const QString& name, Walk walk)
{
    struct Listing
    {
        Folder* folder;
        QByteArray encodedPath;
        QString path;  // only kept when entries are reported
        bool thorough; // folders already watched below it are listed too
        bool isNew;    // its children in the table all come from this listing
    };
    const quint64 mark = ++m_mark;
    const bool reportEntries = walk == Walk::created;
    int error = 0;
    std::vector<Listing> pending;
    bool skipLeaves = false;
    dev_t startDevice = 0;

    // Places the watch on the folder `entryName` names in `directory` and queues its listing when it
    // needs one. `path` is only given when entries are reported.
    const auto watch = [&](Folder* parentFolder, bool parentIsNew, bool thorough, int directory, const char* entryName,
                           const QString& folderName, const QByteArray& encoded, QString path) {
        struct stat status = {};
        const auto registration = placeWatch(directory, entryName, encoded, &status);
        if (!registration) {
            const int failure = registration.error();
            if (!parentFolder) {
                error = failure;
                return;
            }
            if (failure == ENOENT || failure == ENOTDIR || failure == ELOOP || failure == EACCES)
                return; // vanished, replaced by a file or link, or unreadable: nothing to follow
            if (walk == Walk::initial) {
                error = failure;
                return;
            }
            if (walk != Walk::retry)
                record(path.isEmpty() ? QFile::decodeName(encoded) : path, Flag::mustScanSubDirs | Flag::itemIsDir);
            m_unwatched.push_back(
                UnwatchedFolder{parentFolder->watchDescriptor, parentFolder->registration.id, folderName});
            return;
        }
        Placement placement = Placement::added;
        Folder* folder = adopt(*registration, status, parentFolder, folderName, parentIsNew, &placement);
        if (!folder || folder->seenMark == mark)
            return; // a folder met twice in one walk (a bind mount of an ancestor)
        folder->seenMark = mark;
        if (placement == Placement::returned) {
            // Set aside and found again: what happened inside it meanwhile was not followed.
            record(path.isEmpty() ? QFile::decodeName(encoded) : path, Flag::mustScanSubDirs | Flag::itemIsDir);
            thorough = true;
        } else if (placement == Placement::known && !thorough) {
            return; // moved here from elsewhere in the tree: its subtree is followed already
        }
        if (skipLeaves && status.st_nlink == 2 && status.st_dev == startDevice && folder->children.empty()) {
            // Where the file system counts sub-folders in a folder's link count, a folder with two
            // links has none, and only listings that report every entry need to open it.
            return;
        }
        pending.push_back(Listing{folder, QByteArray(encoded.constData(), encoded.size()), std::move(path), thorough,
                                  placement == Placement::added});
    };

    const bool thoroughWalk = walk == Walk::recheck || walk == Walk::resync;
    const QString parentPath = parent ? pathOf(parent) : QString();
    if (parent && parentPath.isEmpty())
        return 0; // a parent outside the tree: a walk that finds it again covers this folder
    const QString startPath = parent ? joined(parentPath, name) : m_rootURL;
    const QByteArray startEncoded = PosixPath::encode(startPath);
    watch(parent, false, thoroughWalk, AT_FDCWD, startEncoded.constData(), name, startEncoded,
          reportEntries ? startPath : QString());
    if (pending.empty())
        return error;
    startDevice = pending.front().folder->device;
    skipLeaves = !reportEntries && countsSubfoldersInLinks(startEncoded);

    std::vector<char> buffer(32 * 1024);
    QByteArray childEncoded;
    while (!pending.empty()) {
        const Listing item = std::move(pending.back());
        pending.pop_back();
        const UniqueFd directory(::open(item.encodedPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!directory)
            continue;
        struct stat listed = {};
        if (::fstat(directory.get(), &listed) != 0 || listed.st_dev != item.folder->device ||
            listed.st_ino != item.folder->inode) {
            // Another folder took the path after the watch was placed: the watched one is somewhere
            // else, and the one here has to be watched and listed.
            const QString path = item.path.isEmpty() ? QFile::decodeName(item.encodedPath) : item.path;
            record(path, Flag::mustScanSubDirs | Flag::itemIsDir);
            Folder* parentFolder = item.folder->parent;
            if (!parentFolder)
                continue; // the root tells by its own records; a folder set aside meanwhile lost its name
            const QString folderName = item.folder->name;
            setAside(item.folder);
            watch(parentFolder, false, true, AT_FDCWD, item.encodedPath.constData(), folderName, item.encodedPath,
                  item.path);
            if (error)
                return error;
            continue;
        }
        // One buffer for every child path, holding this folder's path as its prefix: most folders
        // are leaves and need no path of their own.
        childEncoded = item.encodedPath;
        childEncoded.append('/');
        const qsizetype prefixLength = childEncoded.size();
        ssize_t length = 0;
        while ((length = ::getdents64(directory.get(), buffer.data(), buffer.size())) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
                offset += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
                    continue;
                unsigned char type = entry->d_type;
                if (type == DT_UNKNOWN) {
                    struct stat status = {};
                    if (::fstatat(directory.get(), entryName, &status, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
                }
                const bool isDirectory = type == DT_DIR;
                if (!isDirectory && !reportEntries)
                    continue;
                const std::optional<QString> recordable = recordableName(entryName);
                if (!recordable)
                    continue;
                const QString& childName = *recordable;
                QString childPath;
                if (reportEntries) {
                    childPath = joined(item.path, childName);
                    const quint32 kind = isDirectory      ? Flag::itemIsDir
                                         : type == DT_LNK ? Flag::itemIsSymlink
                                                          : Flag::itemIsFile;
                    record(childPath, Flag::itemCreated | kind);
                }
                if (!isDirectory)
                    continue;
                const qsizetype nameLength = qsizetype(std::strlen(entryName));
                childEncoded.resize(prefixLength + nameLength);
                std::memcpy(childEncoded.data() + prefixLength, entryName, std::size_t(nameLength));
                // Looked at only now that its watch is in place: a sub-folder made since is reported.
                watch(item.folder, item.isNew, item.thorough, directory.get(), entryName, childName, childEncoded,
                      std::move(childPath));
                if (error)
                    return error;
            }
        }
        if (item.thorough && length == 0 && (item.folder->parent || item.folder == m_root)) {
            // Folders the table still places here but the listing did not show have gone elsewhere.
            std::vector<Folder*> gone;
            for (Folder* child : item.folder->children) {
                if (child->seenMark != mark)
                    gone.push_back(child);
            }
            for (Folder* child : gone)
                setAside(child);
        }
    }
    return 0;
}

std::expected<InotifyHub::Registration, int>
DownloadsTreeEventMonitor::placeWatch(int directory, const char* name, const QByteArray& path, struct stat* status)
{
    // The watch goes on the folder behind this descriptor, so the inode recorded for it is the watched
    // one even if the name is given to another folder meanwhile.
    const UniqueFd descriptor(::openat(directory, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor || ::fstat(descriptor.get(), status) != 0)
        return std::unexpected(errno);
    auto registration = m_hub.addWatch(descriptor.get(), folderMask, this, InotifyHub::WatchBudget::belowReserve);
    if (registration || registration.error() != ENOENT || ::access("/proc/self/fd", X_OK) == 0)
        return registration;
    // Without /proc the folder can only be named by its path: watch that, and keep the watch only if
    // the path still names the folder that was checked.
    registration = m_hub.addWatch(path, folderMask, this, InotifyHub::WatchBudget::belowReserve);
    if (registration && !namesFolder(path, status->st_dev, status->st_ino)) {
        m_hub.removeWatch(*registration);
        return std::unexpected(ENOENT);
    }
    return registration;
}

DownloadsTreeEventMonitor::Folder* DownloadsTreeEventMonitor::adopt(InotifyHub::Registration registration,
                                                                    const struct stat& status, Folder* parent,
                                                                    const QString& name, bool parentIsNew,
                                                                    Placement* placement)
{
    // Elements of an unordered_map keep their address when the table grows.
    const auto [entry, inserted] = m_folders.try_emplace(registration.watchDescriptor);
    Folder* folder = &entry->second;
    if (!inserted) {
        // The same folder under another name: it moved without us seeing both halves of the move.
        *placement = Placement::known;
        m_hub.removeWatch(registration);
        if (folder == m_root || !parent)
            return folder;
        for (const Folder* ancestor = parent; ancestor; ancestor = ancestor->parent) {
            if (ancestor == folder)
                return nullptr; // would make the tree a cycle
        }
        if (!isInTree(folder)) {
            // Records of a folder outside the tree, or inside one that is, were not followed.
            *placement = Placement::returned;
            std::erase_if(m_movedAway, [&](const auto& moved) { return moved.second == folder; });
            std::erase(m_setAside, folder);
        }
        if (folder->parent != parent || folder->name != name) {
            detach(folder);
            attach(folder, parent, name, !parentIsNew);
        }
        return folder;
    }
    *placement = Placement::added;
    folder->watchDescriptor = registration.watchDescriptor;
    folder->registration = registration;
    folder->device = status.st_dev;
    folder->inode = status.st_ino;
    if (parent)
        attach(folder, parent, name, !parentIsNew);
    else
        m_root = folder;
    return folder;
}

void DownloadsTreeEventMonitor::attach(Folder* folder, Folder* parent, const QString& name, bool checkNames)
{
    if (checkNames) {
        Folder* previous = childNamed(parent, name);
        if (previous && previous != folder)
            setAside(previous);
    }
    folder->parent = parent;
    folder->name = name;
    folder->indexInParent = parent->children.size();
    parent->children.push_back(folder);
}

void DownloadsTreeEventMonitor::detach(Folder* folder)
{
    Folder* parent = std::exchange(folder->parent, nullptr);
    if (!parent)
        return;
    auto& siblings = parent->children;
    Folder* last = siblings.back();
    siblings[folder->indexInParent] = last;
    last->indexInParent = folder->indexInParent;
    siblings.pop_back();
}

void DownloadsTreeEventMonitor::setAside(Folder* folder)
{
    detach(folder);
    folder->seenMark = 0; // a walk that meets it again places it
    m_setAside.push_back(folder);
}

void DownloadsTreeEventMonitor::forgetSubtree(Folder* top)
{
    detach(top);
    std::vector<Folder*> pending{top};
    while (!pending.empty()) {
        Folder* folder = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), folder->children.begin(), folder->children.end());
        if (!m_movedAway.empty())
            std::erase_if(m_movedAway, [&](const auto& moved) { return moved.second == folder; });
        if (!m_setAside.empty())
            std::erase(m_setAside, folder);
        if (folder == m_root)
            m_root = nullptr;
        m_hub.removeWatch(folder->registration);
        const int watchDescriptor = folder->watchDescriptor;
        m_folders.erase(watchDescriptor);
    }
}

DownloadsTreeEventMonitor::Folder* DownloadsTreeEventMonitor::childNamed(Folder* parent, const QString& name) const
{
    for (Folder* child : parent->children) {
        if (child->name == name)
            return child;
    }
    return nullptr;
}

bool DownloadsTreeEventMonitor::isInTree(const Folder* folder) const
{
    for (; folder; folder = folder->parent) {
        if (folder == m_root)
            return true;
    }
    return false;
}

QString DownloadsTreeEventMonitor::pathOf(const Folder* folder) const
{
    QStringList names;
    for (; folder && folder != m_root; folder = folder->parent)
        names.prepend(folder->name);
    if (!folder)
        return QString(); // detached while its move is being resolved
    return names.isEmpty() ? m_rootURL : joined(m_rootURL, names.join(u'/'));
}

void DownloadsTreeEventMonitor::inotifyEvent(const InotifyEvent& event)
{
    const auto found = m_folders.find(event.watchDescriptor);
    if (found == m_folders.end() || found->second.registration.id != event.registrationId)
        return;
    Folder* folder = &found->second;
    scheduleSettle();
    if (event.name.isEmpty()) {
        handleSelfEvent(folder, event.mask);
        return;
    }
    const QByteArray rawName = event.name.toByteArray();
    const std::optional<QString> recordable = recordableName(rawName.constData());
    if (!recordable)
        return; // such names are never recorded, and nothing inside them is followed
    const QString base = pathOf(folder);
    if (base.isEmpty())
        return;
    const QString& name = *recordable;
    const QString path = joined(base, name);
    const bool isDirectory = event.mask & IN_ISDIR;
    quint32 kind = isDirectory ? Flag::itemIsDir : Flag::itemIsFile;
    if (!isDirectory && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
        struct stat status = {};
        if (::lstat(PosixPath::encode(path).constData(), &status) == 0 && S_ISLNK(status.st_mode))
            kind = Flag::itemIsSymlink;
    }

    if (event.mask & IN_CREATE) {
        record(path, Flag::itemCreated | kind);
        if (isDirectory)
            watchSubtree(folder, name, Walk::created);
    }
    if (event.mask & IN_DELETE)
        record(path, Flag::itemRemoved | kind);
    if (event.mask & IN_MOVED_FROM) {
        record(path, Flag::itemRenamed | kind);
        if (Folder* child = isDirectory ? childNamed(folder, name) : nullptr) {
            // Kept aside until the drain settles: the matching IN_MOVED_TO re-attaches it, otherwise
            // it left the tree.
            detach(child);
            m_movedAway[event.cookie] = child;
        }
    }
    if (event.mask & IN_MOVED_TO) {
        record(path, Flag::itemRenamed | kind);
        if (isDirectory) {
            const auto moved = m_movedAway.find(event.cookie);
            if (moved == m_movedAway.end()) {
                watchSubtree(folder, name, Walk::movedIn);
            } else {
                Folder* child = moved->second;
                m_movedAway.erase(moved);
                if (namesFolder(PosixPath::encode(path), child->device, child->inode)) {
                    attach(child, folder, name, true);
                } else {
                    // The name already holds another folder (or none): the records are behind the
                    // tree, so the moved folder's place is unknown and this one has to be looked at.
                    setAside(child);
                    record(path, Flag::mustScanSubDirs | Flag::itemIsDir);
                    watchSubtree(folder, name, Walk::recheck);
                }
            }
        }
    }
    if (event.mask & IN_MODIFY)
        record(path, Flag::itemModified | Flag::itemIsFile);
    if (event.mask & IN_ATTRIB)
        record(path, Flag::itemInodeMetaMod | kind);
}

void DownloadsTreeEventMonitor::handleSelfEvent(Folder* folder, quint32 mask)
{
    if (folder != m_root) {
        // A folder's own changes are reported by its parent; only losing its file system is news.
        if (mask & IN_UNMOUNT)
            record(pathOf(folder), Flag::unmount | Flag::mustScanSubDirs | Flag::itemIsDir);
        if (mask & IN_IGNORED)
            forgetSubtree(folder);
        return;
    }
    if (mask & IN_ATTRIB)
        record(m_rootURL, Flag::itemInodeMetaMod | Flag::itemIsDir);
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))
        record(m_rootURL, Flag::rootChanged | ((mask & IN_UNMOUNT) ? Flag::unmount : 0));
    // A moved root would go on reporting under its old path: stop following it, like a deleted one.
    if (mask & (IN_MOVE_SELF | IN_IGNORED))
        forgetSubtree(folder);
}

void DownloadsTreeEventMonitor::inotifyOverflow()
{
    if (!m_running)
        return;
    record(m_rootURL, Flag::mustScanSubDirs | Flag::kernelDropped);
    resynchronize();
    scheduleSettle();
}

void DownloadsTreeEventMonitor::resynchronize()
{
    // Lost records may hide new folders, vanished ones and moves: walk the tree again, re-attach the
    // folders already watched where they are now, watch the new ones and forget those not met.
    if (!m_root)
        return;
    watchSubtree(nullptr, QString(), Walk::resync);
    const quint64 mark = m_mark;
    std::vector<int> stale;
    for (const auto& [watchDescriptor, folder] : m_folders) {
        if (folder.seenMark != mark)
            stale.push_back(watchDescriptor);
    }
    for (const int watchDescriptor : stale) {
        const auto found = m_folders.find(watchDescriptor);
        if (found != m_folders.end())
            forgetSubtree(&found->second);
    }
}

void DownloadsTreeEventMonitor::retryUnwatched()
{
    const std::vector<UnwatchedFolder> unwatched = std::exchange(m_unwatched, {});
    for (const UnwatchedFolder& candidate : unwatched) {
        const auto parent = m_folders.find(candidate.parentWatchDescriptor);
        if (parent == m_folders.end() || parent->second.registration.id != candidate.parentRegistrationId ||
            childNamed(&parent->second, candidate.name))
            continue;
        watchSubtree(&parent->second, candidate.name, Walk::retry);
        // Watched at last: whatever changed inside it until now was never reported.
        if (const Folder* watched = childNamed(&parent->second, candidate.name))
            record(pathOf(watched), Flag::mustScanSubDirs | Flag::itemIsDir);
    }
}

void DownloadsTreeEventMonitor::record(const QString& path, quint32 flags)
{
    if (path.isEmpty())
        return;
    const quint64 id = nextEventId();
    const auto existing = m_batchIndex.constFind(path);
    if (existing != m_batchIndex.constEnd()) {
        PendingChange& change = m_batch[*existing];
        change.flags |= flags;
        change.id = id;
        return;
    }
    m_batchIndex.insert(path, m_batch.size());
    m_batch.push_back(PendingChange{path, flags, id});
}

void DownloadsTreeEventMonitor::scheduleSettle()
{
    if (std::exchange(m_settleScheduled, true))
        return;
    // Runs once the hub has handed over everything it read in this pass.
    QMetaObject::invokeMethod(this, &DownloadsTreeEventMonitor::settle, Qt::QueuedConnection);
}

void DownloadsTreeEventMonitor::settle()
{
    m_settleScheduled = false;
    if (!m_running)
        return;
    settleRecords();
    if (m_batch.empty() || m_flushTimer.isActive())
        return;
    const qint64 latency = qint64(std::llround(m_latency * 1000));
    if (!m_sinceFlush.isValid() || m_sinceFlush.elapsed() >= latency)
        flush();
    else
        m_flushTimer.start(int(latency - m_sinceFlush.elapsed()));
}

void DownloadsTreeEventMonitor::deliverPendingNow()
{
    if (!m_running)
        return;
    m_hub.readPendingEvents();
    if (!m_running)
        return;
    settleRecords();
    m_flushTimer.stop();
    flush();
    deliverPosted();
}

void DownloadsTreeEventMonitor::settleRecords()
{
    // A folder moved out of its parent without arriving anywhere in the tree has left it, and one set
    // aside that no record or walk of this pass found again is not in the tree either.
    while (!m_movedAway.empty())
        forgetSubtree(m_movedAway.begin()->second);
    while (!m_setAside.empty())
        forgetSubtree(m_setAside.back());
    if (!m_unwatched.empty())
        retryUnwatched();
}

void DownloadsTreeEventMonitor::flush()
{
    if (m_batch.empty())
        return;
    QStringList paths;
    QList<quint32> flags;
    QList<quint64> ids;
    paths.reserve(qsizetype(m_batch.size()));
    flags.reserve(qsizetype(m_batch.size()));
    ids.reserve(qsizetype(m_batch.size()));
    for (PendingChange& change : m_batch) {
        paths.append(std::move(change.path));
        flags.append(change.flags);
        ids.append(change.id);
    }
    m_batch.clear();
    m_batchIndex.clear();
    m_sinceFlush.start();
    deliver(std::move(paths), std::move(flags), ids);
}

void DownloadsTreeEventMonitor::deliver(QStringList paths, QList<quint32> flags, const QList<quint64>& ids)
{
    if (!m_running || !m_handler)
        return;
    m_posted.push_back(
        DownloadsTreeChangeEvent::fromBatch(std::move(paths), std::move(flags), ids, QDateTime::currentDateTime()));
    QMetaObject::invokeMethod(this, &DownloadsTreeEventMonitor::deliverPosted, Qt::QueuedConnection);
}

void DownloadsTreeEventMonitor::deliverPosted()
{
    // Batches posted before stop() find the monitor stopped and are dropped; after a restart they go
    // to the handler of that run. A batch handed over early (deliverPendingNow) is not posted twice.
    while (!m_posted.empty()) {
        if (!m_running || !m_handler) {
            m_posted.clear();
            return;
        }
        const DownloadsTreeChangeEvent event = std::move(m_posted.front());
        m_posted.pop_front();
        const Handler handler = m_handler;
        handler(event);
    }
}

} // namespace quorvel
