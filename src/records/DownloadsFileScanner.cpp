#include "records/DownloadsFileScanner.h"

#include "core/FileSystemIdentity.h"
#include "core/ManagedDayFolder.h"
#include "platform/DirectoryStream.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/VolumeIdentity.h"
#include "records/FileTypeClassifier.h"
#include "records/PathCollator.h"
#include "records/ScanFolderQueue.h"
#include "records/SnapshotTexts.h"

#include <QCoreApplication>
#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorvel {
namespace {

QString identityFailure()
{
    return QCoreApplication::translate("DownloadsFileScanner", "无法验证文件身份或相对路径。");
}

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Entries that are never listed: "." and "..", links, devices, sockets and pipes (no metadata is
// needed to skip them).
bool isSkippedAtListing(const char* name, unsigned char type)
{
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        return true;
    switch (type) {
    case DT_LNK:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return true;
    default:
        return false;
    }
}

// Whether the name can be recorded: valid UTF-8 that Qt decodes and encodes back unchanged.
bool isRecordableName(const char* name)
{
    for (const char* byte = name; *byte != '\0'; ++byte) {
        if (static_cast<unsigned char>(*byte) >= 0x80)
            return PosixPath::isRepresentableName(name);
    }
    return true;
}

// Every entry of one folder, read at once so that the walk can let go of the folder's descriptor
// before it descends. Names stay bytes, NUL-separated in one buffer, until a file is kept.
struct Listing
{
    struct Entry
    {
        std::uint32_t offset;
        unsigned char type;
    };
    std::string names;
    std::vector<Entry> entries;

    [[nodiscard]] const char* name(const Entry& entry) const { return names.data() + entry.offset; }
};

// Fails with errno. Folders come first, so a walker meets the work it can hand over early.
std::expected<Listing, int> listEntries(int folder)
{
    alignas(struct dirent64) char buffer[32 * 1024];
    Listing listing;
    for (;;) {
        const ssize_t filled = ::getdents64(folder, buffer, sizeof buffer);
        if (filled < 0)
            return std::unexpected(errno);
        if (filled == 0)
            break;
        for (ssize_t offset = 0; offset < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (isSkippedAtListing(entry->d_name, entry->d_type))
                continue;
            listing.entries.push_back({std::uint32_t(listing.names.size()), entry->d_type});
            listing.names.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
    }
    std::partition(listing.entries.begin(), listing.entries.end(),
                   [](const Listing::Entry& entry) { return entry.type == DT_DIR; });
    return listing;
}

// A folder whose listing a walker is working through. Only the folder the walker is in holds a
// descriptor, so any depth costs two at most; an ancestor is reopened as ".." of the child just
// finished, and must be the very folder that was listed.
struct PendingFolder
{
    Listing listing;
    std::size_t next = 0;
    std::size_t pathLength = 0; // of its relative path, a prefix of the walker's current one
    dev_t device = 0;
    ino_t inode = 0;
};

// Extensions looked up by view, without a string made for each file.
struct ExtensionHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// A file a walker kept, until the walk is over. Its texts wait as bytes in the walker's store and
// become the snapshot's shared block only when the sorted list is built: the blocks of the list
// are then allocated one after the other, apart from the walk's scratch, which can go back to the
// system as a whole. Kept small: every byte of it is memory the walk touches for each file.
struct WalkedFile
{
    const char* path = nullptr; // in the walker's path store, followed by its direct key
    std::uint32_t pathLength = 0;
    std::uint32_t keyLength = 0; // of its direct key, when the path collates directly
    std::uint16_t prefix = 0;    // the walker's identity prefix of the file's volume
    HistoryFileCategory category = HistoryFileCategory::unknown;
    bool direct = false; // the path collates without a sort key
    // Which of the metadata the system reported.
    bool hasSize = false;
    bool hasCreation = false;
    bool hasModification = false;
    quint64 inode = 0;
    quint64 size = 0;
    qint64 creationMilliseconds = 0;
    qint64 modificationMilliseconds = 0;
};

// Memory of its own from the system, handed back whole when done: the walk's scratch never
// shares pages with the list the scan returns, which outlives it.
class MappedBlock
{
public:
    explicit MappedBlock(std::size_t size)
        : m_size(size), m_data(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (m_data == MAP_FAILED)
            throw std::bad_alloc();
    }
    ~MappedBlock() { ::munmap(m_data, m_size); }
    MappedBlock(const MappedBlock&) = delete;
    MappedBlock& operator=(const MappedBlock&) = delete;

    [[nodiscard]] char* data() const { return static_cast<char*>(m_data); }

private:
    std::size_t m_size;
    void* m_data;
};

// The kept files' relative paths and keys, in blocks that never move: a text once stored stays
// where it is, and storing more copies nothing.
class PathStore
{
public:
    // Stores the two texts one after the other.
    [[nodiscard]] const char* store(std::string_view first, std::string_view second)
    {
        const std::size_t length = first.size() + second.size();
        if (length > m_left) {
            const std::size_t size = std::max(blockSize, length);
            m_blocks.push_back(std::make_unique<MappedBlock>(size));
            m_next = m_blocks.back()->data();
            m_left = size;
        }
        char* const stored = m_next;
        // An empty view may have no data at all, and memcpy's pointers must never be null.
        if (!first.empty())
            std::memcpy(stored, first.data(), first.size());
        if (!second.empty())
            std::memcpy(stored + first.size(), second.data(), second.size());
        m_next += length;
        m_left -= length;
        return stored;
    }

private:
    static constexpr std::size_t blockSize = 1024 * 1024;
    std::vector<std::unique_ptr<MappedBlock>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};

// Why one walk stopped, and whether walking again may succeed.
struct WalkFailure
{
    DownloadsFileScannerError error;
    bool entryVanished = false; // an entry the listing just yielded was gone when it was read
};

// What the walkers of one walk share: the root, the folders to walk, the listing hook and the
// first failure, which stops everyone.
class WalkState
{
public:
    WalkState(QString root, int walkers, const DownloadsFileScanner::EntryListedHook& entryListed)
        : m_root(std::move(root)), m_queue(walkers, std::size_t(walkers)), m_entryListed(entryListed)
    {
    }

    [[nodiscard]] const QString& root() const { return m_root; }
    [[nodiscard]] ScanFolderQueue& queue() { return m_queue; }

    [[nodiscard]] QString absolutePath(std::string_view relative) const
    {
        if (relative.empty())
            return m_root;
        return PosixPath::appending(m_root, QString::fromUtf8(relative.data(), qsizetype(relative.size())));
    }

    [[nodiscard]] bool hasEntryListedHook() const { return bool(m_entryListed); }
    // Tests change the tree in the hook; one call at a time, whichever walker lists the entry.
    void entryListed(std::string_view relative)
    {
        const std::lock_guard lock(m_hookMutex);
        m_entryListed(QString::fromUtf8(relative.data(), qsizetype(relative.size())));
    }

    void fail(WalkFailure failure)
    {
        {
            const std::lock_guard lock(m_failureMutex);
            if (!m_failure)
                m_failure = std::move(failure);
        }
        m_queue.stop();
    }
    [[nodiscard]] std::optional<WalkFailure> takeFailure()
    {
        const std::lock_guard lock(m_failureMutex);
        return std::exchange(m_failure, std::nullopt);
    }

private:
    const QString m_root;
    ScanFolderQueue m_queue;
    const DownloadsFileScanner::EntryListedHook& m_entryListed;
    std::mutex m_hookMutex;
    std::mutex m_failureMutex;
    std::optional<WalkFailure> m_failure;
};

// One of the walkers of a scan: takes folders from the shared queue and walks each depth first,
// handing sub-folders to the queue while another walker waits for work. Keeps what it found with
// its relative path, sorted once the walk is over.
class TreeWalker
{
public:
    explicit TreeWalker(WalkState& state) : m_state(state) {}

    // Walks until the tree is done or the walk failed (recorded in the state).
    void run()
    {
        while (std::optional<ScanFolder> folder = m_state.queue().take()) {
            if (auto failure = walk(std::move(*folder))) {
                m_state.fail(std::move(*failure));
                return;
            }
        }
    }

    // This walker's files in the scan's order.
    void sort()
    {
        m_order.clear();
        m_order.reserve(m_files.size());
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const WalkedFile& file = m_files[i];
            m_order.push_back({file.path + file.pathLength, file.keyLength, std::uint32_t(i), file.direct});
        }
        std::sort(m_order.begin(), m_order.end(),
                  [this](const SortEntry& a, const SortEntry& b) { return precedes(*this, a, *this, b); });
    }

    // The category of every kept file, on the thread that runs the scan. Never on a walker: the
    // MIME database Qt keeps for the whole process creates objects bound to the thread of its first
    // lookup, and one bound to a walker, which ends with the walk, corrupts the heap when Qt frees
    // it at exit.
    void classify()
    {
        for (WalkedFile& file : m_files) {
            const std::string_view path(file.path, file.pathLength);
            file.category = categoryOf(path.substr(path.rfind('/') + 1));
        }
    }

    [[nodiscard]] std::size_t size() const { return m_files.size(); }

    // A file in the order of the walker's list: its direct key (in the walker's path store), its
    // place in the walker's files and whether it collates directly (has a direct key).
    struct SortEntry
    {
        const char* key;
        std::uint32_t keyLength;
        std::uint32_t file : 31;
        std::uint32_t direct : 1;

        [[nodiscard]] std::string_view directKey() const { return {key, keyLength}; }
    };
    [[nodiscard]] const std::vector<SortEntry>& order() const { return m_order; }

    // Whether file `a` of walker `left` comes before file `b` of walker `right`: the collation,
    // then, for paths it deems equal (letter case), their code points (the order of their UTF-8
    // bytes), so that the order never depends on which walker met a file first.
    [[nodiscard]] static bool precedes(const TreeWalker& left, const SortEntry& a, const TreeWalker& right,
                                       const SortEntry& b)
    {
        int order = 0;
        if (a.direct && b.direct)
            order = a.directKey().compare(b.directKey());
        else
            order = left.sortKey(a).compare(right.sortKey(b));
        if (order == 0)
            order = left.pathOf(a.file).compare(right.pathOf(b.file));
        return order < 0;
    }

    // The snapshot of the walker's file at `position`.
    [[nodiscard]] DownloadFileSnapshot snapshot(const SortEntry& entry)
    {
        const WalkedFile& file = m_files[entry.file];
        writeIdentity(m_prefixList[file.prefix], file.inode);
        SnapshotTexts texts = SnapshotTexts::pack(m_identity, pathOf(entry.file));
        DownloadFileSnapshot snapshot;
        snapshot.fileSystemIdentity = std::move(texts.identity);
        snapshot.relativePath = std::move(texts.relativePath);
        snapshot.fileName = std::move(texts.fileName);
        if (file.hasSize)
            snapshot.size = file.size;
        if (file.hasCreation)
            snapshot.creationDate = QDateTime::fromMSecsSinceEpoch(file.creationMilliseconds, Qt::UTC);
        if (file.hasModification)
            snapshot.modificationDate = QDateTime::fromMSecsSinceEpoch(file.modificationMilliseconds, Qt::UTC);
        snapshot.fileCategory = file.category;
        return snapshot;
    }

private:
    std::optional<WalkFailure> walk(ScanFolder folder)
    {
        m_bottomParent = folder.parent;
        if (const std::optional<int> error =
                enter(std::move(folder.descriptor), std::move(folder.relativePath), folder.device, folder.inode))
            return WalkFailure{DownloadsFileScannerError::incompleteScan(m_state.absolutePath(m_path),
                                                                         PosixFileSystem::errorDescription(*error))};
        while (!m_folders.empty()) {
            if (m_state.queue().isStopped())
                return std::nullopt; // another walker failed: its failure ends the walk
            PendingFolder& pending = m_folders.back();
            if (pending.next == pending.listing.entries.size()) {
                if (auto failure = leave())
                    return failure;
                continue;
            }
            const Listing::Entry entry = pending.listing.entries[pending.next++];
            // Copied out: a descent below may grow m_folders and move this listing.
            m_name.assign(pending.listing.name(entry));
            if (auto failure = visit(entry.type))
                return failure;
        }
        return std::nullopt;
    }

    // A listed entry that could not be read; ENOENT means it vanished after the listing named it.
    WalkFailure entryFailure(std::string_view relative, int error) const
    {
        return {DownloadsFileScannerError::incompleteScan(m_state.absolutePath(relative),
                                                          PosixFileSystem::errorDescription(error)),
                error == ENOENT};
    }

    std::optional<WalkFailure> visit(unsigned char type)
    {
        if (!isRecordableName(m_name.c_str()))
            return std::nullopt; // cannot be recorded, and neither can anything below it
        m_entryPath.assign(m_path);
        if (!m_entryPath.empty())
            m_entryPath.push_back('/');
        m_entryPath.append(m_name);
        if (m_state.hasEntryListedHook())
            m_state.entryListed(m_entryPath);

        if (type == DT_DIR)
            return descend();

        struct statx info
        {
        };
        if (::statx(m_current.get(), m_name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT,
                    STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) != 0)
            return entryFailure(m_entryPath, errno);
        if (S_ISDIR(info.stx_mode))
            return descend();
        if (!S_ISREG(info.stx_mode))
            return std::nullopt;
        return record(info);
    }

    // Into the folder m_name (at m_entryPath): walked here, or handed to a walker that waits.
    std::optional<WalkFailure> descend()
    {
        // O_NOFOLLOW: a folder swapped for a link after it was listed fails instead of being followed.
        UniqueFd fd(::openat(m_current.get(), m_name.c_str(), folderFlags));
        if (!fd)
            return entryFailure(m_entryPath, errno);
        struct stat info
        {
        };
        if (::fstat(fd.get(), &info) != 0)
            return entryFailure(m_entryPath, errno);
        if (m_state.queue().wantsFolder()) {
            const PendingFolder& parent = m_folders.back();
            ScanFolder handed{std::move(fd), m_entryPath, info.st_dev, info.st_ino,
                              std::pair(parent.device, parent.inode)};
            if (m_state.queue().offer(handed))
                return std::nullopt;
            fd = std::move(handed.descriptor);
        }
        if (const std::optional<int> error = enter(std::move(fd), m_entryPath, info.st_dev, info.st_ino))
            return WalkFailure{DownloadsFileScannerError::incompleteScan(m_state.absolutePath(m_entryPath),
                                                                         PosixFileSystem::errorDescription(*error))};
        return std::nullopt;
    }

    // Lists the folder and makes it the one the walker is in; errno when it cannot be listed.
    std::optional<int> enter(UniqueFd fd, std::string relative, dev_t device, ino_t inode)
    {
        auto listing = listEntries(fd.get());
        if (!listing) {
            m_path = std::move(relative); // names the failing folder
            return listing.error();
        }
        m_folders.push_back({std::move(*listing), 0, relative.size(), device, inode});
        m_path = std::move(relative);
        m_current = std::move(fd);
        return std::nullopt;
    }

    // Done with the current folder: back to its parent through "..", which a link cannot stand in
    // for. A parent that is no longer the folder listed means the finished folder was moved away
    // meanwhile, which a fresh walk sees right. The folder a walk began with is checked against
    // the parent it was handed over from.
    std::optional<WalkFailure> leave()
    {
        m_folders.pop_back();
        std::optional<std::pair<dev_t, ino_t>> expected = m_bottomParent;
        if (!m_folders.empty())
            expected = std::pair(m_folders.back().device, m_folders.back().inode);
        if (!expected) {
            m_current.reset();
            return std::nullopt;
        }
        UniqueFd fd(::openat(m_current.get(), "..", folderFlags));
        struct stat info
        {
        };
        if (!fd || ::fstat(fd.get(), &info) != 0)
            return entryFailure(m_path, errno);
        if (info.st_dev != expected->first || info.st_ino != expected->second)
            return entryFailure(m_path, ENOENT);
        if (m_folders.empty()) {
            m_current.reset();
            return std::nullopt;
        }
        m_current = std::move(fd);
        m_path.resize(m_folders.back().pathLength);
        return std::nullopt;
    }

    std::optional<WalkFailure> record(const struct statx& info)
    {
        // The identity is built from the same statx result as the metadata, so both describe one
        // and the same file even if the path is replaced meanwhile.
        const std::optional<std::uint16_t> prefix =
            identityPrefix(makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino);
        if (!prefix || !(info.stx_mask & STATX_INO))
            return WalkFailure{
                DownloadsFileScannerError::incompleteScan(m_state.absolutePath(m_entryPath), identityFailure()),
                isGone(info.stx_ino)};

        WalkedFile file;
        file.direct = m_collator.collatesDirectly(m_entryPath);
        m_key.clear();
        if (file.direct)
            m_collator.appendDirectKey(m_entryPath, m_key);
        file.path = m_paths.store(m_entryPath, m_key);
        file.pathLength = std::uint32_t(m_entryPath.size());
        file.keyLength = std::uint32_t(m_key.size());
        file.prefix = *prefix;
        file.inode = info.stx_ino;
        file.hasSize = info.stx_mask & STATX_SIZE;
        file.size = quint64(info.stx_size);
        file.hasCreation = info.stx_mask & STATX_BTIME;
        file.creationMilliseconds = milliseconds(info.stx_btime);
        file.hasModification = info.stx_mask & STATX_MTIME;
        file.modificationMilliseconds = milliseconds(info.stx_mtime);
        m_files.push_back(file);
        return std::nullopt;
    }

    static qint64 milliseconds(const struct statx_timestamp& stamp)
    {
        return qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1'000'000;
    }

    [[nodiscard]] std::string_view pathOf(std::uint32_t position) const
    {
        const WalkedFile& file = m_files[position];
        return {file.path, file.pathLength};
    }

    // The volume lookup opens the entry itself: it fails when the entry vanished or was replaced
    // after its statx, which is a vanished entry like any other, not a fault of the tree.
    bool isGone(quint64 inode) const
    {
        struct stat now
        {
        };
        if (::fstatat(m_current.get(), m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        return quint64(now.st_ino) != inode;
    }

    // The identity prefix of the device's volume (its place in m_prefixList), looked up once per
    // device through the first entry met on it (m_name in the current folder, `inode` its inode).
    std::optional<std::uint16_t> identityPrefix(dev_t device, quint64 inode)
    {
        if (m_lastDevice && *m_lastDevice == device)
            return m_lastPrefix;
        auto found = m_prefixes.constFind(device);
        if (found == m_prefixes.cend()) {
            const std::optional<QString> uuid =
                VolumeIdentity::volumeUuidAt(m_current.get(), m_name.c_str(), device, inode);
            if (!uuid)
                return std::nullopt;
            m_prefixList.push_back(FileSystemIdentity::volumePrefix(*uuid));
            found = m_prefixes.insert(device, std::uint16_t(m_prefixList.size() - 1));
        }
        m_lastDevice = device;
        m_lastPrefix = *found;
        return m_lastPrefix;
    }

    void writeIdentity(const QString& prefix, quint64 inode)
    {
        char16_t digits[20];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + inode % 10);
            inode /= 10;
        } while (inode != 0);
        m_identity.assign(QStringView(prefix).utf16(), std::size_t(prefix.size()));
        while (count > 0)
            m_identity.push_back(digits[--count]);
    }

    // The collation key of a path that cannot be collated directly, made when first needed: most
    // paths never need one.
    [[nodiscard]] std::string_view sortKey(const SortEntry& entry) const
    {
        // Stored where it never moves: the key of the other side of a comparison may be made
        // while this one is held.
        if (m_keyPlaces.empty())
            m_keyPlaces.assign(m_files.size(), {nullptr, 0});
        auto& [key, length] = m_keyPlaces[entry.file];
        if (!key) {
            m_keyScratch.clear();
            m_collator.appendSortKey(pathOf(entry.file), m_keyScratch);
            key = m_sortKeys.store(m_keyScratch, {});
            length = std::uint32_t(m_keyScratch.size());
        }
        return {key, length};
    }

    HistoryFileCategory categoryOf(std::string_view name)
    {
        // The category depends on the extension alone, so one classification serves every name
        // with the same text after its last "."; names without an extension share one entry.
        const std::size_t dot = name.rfind('.');
        const bool hasExtension = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
        const std::string_view extension = hasExtension ? name.substr(dot + 1) : std::string_view();
        if (const auto found = m_categories.find(extension); found != m_categories.end())
            return found->second;
        const HistoryFileCategory category =
            FileTypeClassifier::category(QString::fromUtf8(name.data(), qsizetype(name.size())));
        m_categories.emplace(std::string(extension), category);
        return category;
    }

    WalkState& m_state;
    PathCollator m_collator;
    std::optional<std::pair<dev_t, ino_t>> m_bottomParent; // of the folder the current walk began with
    std::vector<PendingFolder> m_folders;
    UniqueFd m_current;      // the folder at the top of m_folders
    std::string m_path;      // its relative path, bytes
    std::string m_name;      // the entry being visited
    std::string m_entryPath; // its relative path
    std::string m_key;       // its direct key
    std::u16string m_identity;
    PathStore m_paths;
    // Deques grow without copying what they hold.
    std::deque<WalkedFile> m_files;
    std::vector<SortEntry> m_order;
    // The sort keys made so far, and where each file's is (none until needed).
    mutable PathStore m_sortKeys;
    mutable std::vector<std::pair<const char*, std::uint32_t>> m_keyPlaces;
    mutable std::string m_keyScratch;
    QHash<dev_t, std::uint16_t> m_prefixes;
    std::vector<QString> m_prefixList;
    std::optional<dev_t> m_lastDevice;
    std::uint16_t m_lastPrefix = 0;
    std::unordered_map<std::string, HistoryFileCategory, ExtensionHash, std::equal_to<>> m_categories;
};

// The walkers' sorted lists merged into one: first where each file goes, then every walker builds
// the snapshots of its own files in their places, all walkers at once.
QList<DownloadFileSnapshot> mergeSorted(std::deque<TreeWalker>& walkers)
{
    std::size_t total = 0;
    std::vector<std::vector<std::uint32_t>> places(walkers.size()); // by walker, in its order
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        total += walkers[i].size();
        places[i].reserve(walkers[i].size());
    }
    std::vector<std::size_t> heads(walkers.size(), 0);
    const auto headOf = [&](std::size_t walker) -> const TreeWalker::SortEntry& {
        return walkers[walker].order()[heads[walker]];
    };
    for (std::uint32_t place = 0;; ++place) {
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            if (heads[i] == walkers[i].order().size())
                continue;
            if (!first || TreeWalker::precedes(walkers[i], headOf(i), walkers[*first], headOf(*first)))
                first = i;
        }
        if (!first)
            break;
        places[*first].push_back(place);
        ++heads[*first];
    }

    QList<DownloadFileSnapshot> merged(static_cast<qsizetype>(total));
    DownloadFileSnapshot* const slots = merged.data();
    const auto build = [&](std::size_t walker) {
        const std::vector<TreeWalker::SortEntry>& order = walkers[walker].order();
        for (std::size_t j = 0; j < order.size(); ++j)
            slots[places[walker][j]] = walkers[walker].snapshot(order[j]);
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < walkers.size(); ++i)
            helpers.emplace_back(build, i);
        build(0);
    }
    return merged;
}

// One walk of the whole tree by `walkers` walkers (the calling thread and at most one more).
std::expected<QList<DownloadFileSnapshot>, WalkFailure>
walkTree(const QString& root, int walkers, const DownloadsFileScanner::EntryListedHook& entryListed)
{
    UniqueFd rootFd(::open(PosixPath::encode(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd)
        return std::unexpected(WalkFailure{DownloadsFileScannerError::unableToEnumerate(root)});
    struct stat info
    {
    };
    if (::fstat(rootFd.get(), &info) != 0)
        return std::unexpected(
            WalkFailure{DownloadsFileScannerError::incompleteScan(root, PosixFileSystem::errorDescription(errno))});

    WalkState state(root, walkers, entryListed);
    ScanFolder rootFolder{std::move(rootFd), std::string(), info.st_dev, info.st_ino, std::nullopt};
    state.queue().offer(rootFolder);

    std::deque<TreeWalker> walkersList;
    for (int i = 0; i < walkers; ++i)
        walkersList.emplace_back(state);
    {
        // Each walker sorts its own files as soon as the tree is done; the lists are merged below.
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < walkersList.size(); ++i) {
            helpers.emplace_back([&state, &walker = walkersList[i]] {
                walker.run();
                if (!state.queue().isStopped())
                    walker.sort();
            });
        }
        walkersList.front().run();
        if (!state.queue().isStopped())
            walkersList.front().sort();
    }
    if (std::optional<WalkFailure> failure = state.takeFailure())
        return std::unexpected(std::move(*failure));
    for (TreeWalker& walker : walkersList)
        walker.classify();
    return mergeSorted(walkersList);
}

} // namespace

std::expected<QList<DownloadFileSnapshot>, DownloadsFileScannerError>
DownloadsFileScanner::snapshots(const QString& root) const
{
    const QString standardRoot = PosixPath::standardized(root);
    for (int restarts = 0;; ++restarts) {
        auto walked = walkTree(standardRoot, m_walkers, m_entryListed);
        // The walk's scratch (collation keys, listings, the walkers' own lists) is freed by now,
        // much of it in the helper thread's heap, where the caller's next allocations never look:
        // handing it back keeps a large scan from weighing on what the caller does with the list.
        ::malloc_trim(0);
        if (walked)
            return std::move(*walked);
        // A vanished entry says nothing of the tree as a whole: a fresh walk sees it complete.
        if (!walked.error().entryVanished || restarts == maximumRestarts)
            return std::unexpected(std::move(walked.error().error));
    }
}

std::optional<QString> DownloadsFileScanner::relativePath(const QString& item, const QString& root)
{
    const QStringList itemPieces = PosixPath::components(PosixPath::standardized(item));
    const QStringList rootPieces = PosixPath::components(PosixPath::standardized(root));
    if (itemPieces.size() <= rootPieces.size())
        return std::nullopt;
    for (qsizetype i = 0; i < rootPieces.size(); ++i) {
        if (itemPieces[i] != rootPieces[i])
            return std::nullopt;
    }
    const QString relative = itemPieces.mid(rootPieces.size()).join(u'/');
    if (!ManagedDayFolder::isValidRelativePath(relative))
        return std::nullopt;
    return relative;
}

void DownloadsFileScanner::sortByRelativePath(QList<DownloadFileSnapshot>& snapshots)
{
    struct Entry
    {
        std::size_t pathOffset;
        std::uint32_t pathLength;
        std::size_t keyOffset;
        std::uint32_t keyLength;
        bool direct;
        qsizetype position;
    };
    const PathCollator collator;
    std::string paths;
    std::vector<Entry> entries;
    entries.reserve(std::size_t(snapshots.size()));
    bool allDirect = true;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        const QByteArray path = std::as_const(snapshots)[i].relativePath.toUtf8();
        const std::string_view bytes(path.constData(), std::size_t(path.size()));
        const bool direct = collator.collatesDirectly(bytes);
        allDirect = allDirect && direct;
        entries.push_back({paths.size(), std::uint32_t(bytes.size()), 0, 0, direct, i});
        paths.append(bytes);
    }
    const auto pathOf = [&paths](const Entry& entry) {
        return std::string_view(paths).substr(entry.pathOffset, entry.pathLength);
    };
    // A path that needs a sort key is compared with others through theirs as well.
    std::string keys;
    if (!allDirect) {
        for (Entry& entry : entries) {
            entry.keyOffset = keys.size();
            collator.appendSortKey(pathOf(entry), keys);
            entry.keyLength = std::uint32_t(keys.size() - entry.keyOffset);
        }
    }
    const auto keyOf = [&keys](const Entry& entry) {
        return std::string_view(keys).substr(entry.keyOffset, entry.keyLength);
    };
    // The scan's order; only entries with the very same path keep the order they had.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        int order = a.direct && b.direct ? collator.collateDirectly(pathOf(a), pathOf(b)) : keyOf(a).compare(keyOf(b));
        if (order == 0)
            order = pathOf(a).compare(pathOf(b));
        return order < 0;
    });

    QList<DownloadFileSnapshot> sorted;
    sorted.reserve(snapshots.size());
    for (const Entry& entry : entries)
        sorted.append(std::move(snapshots[entry.position]));
    snapshots = std::move(sorted);
}

} // namespace quorvel
