#include "records/DownloadsFileScanner.h"

#include "core/FileSystemIdentity.h"
#include "core/ManagedDayFolder.h"
#include "platform/DirectoryStream.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/VolumeIdentity.h"
#include "records/FileTypeClassifier.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorvel {
namespace {

const QString identityFailure = QStringLiteral("无法验证文件身份或相对路径。");

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A listed entry the walk has yet to reach; the name stays in bytes until it is.
struct ListedEntry
{
    std::string name;
    unsigned char type;
};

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

// Reads every entry of the folder behind `folder` at once, so the walk can let go of the folder's
// descriptor before it descends. Fails with errno.
std::expected<std::vector<ListedEntry>, int> listEntries(int folder)
{
    alignas(struct dirent64) char buffer[32 * 1024];
    std::vector<ListedEntry> entries;
    for (;;) {
        const ssize_t filled = ::getdents64(folder, buffer, sizeof buffer);
        if (filled < 0)
            return std::unexpected(errno);
        if (filled == 0)
            return entries;
        for (ssize_t offset = 0; offset < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (!isSkippedAtListing(entry->d_name, entry->d_type))
                entries.push_back({entry->d_name, entry->d_type});
        }
    }
}

// A folder whose listing the walk is working through. Only the folder the walk is in holds a
// descriptor, so any depth costs two at most; an ancestor is reopened as ".." of the child just
// finished, and must be the very folder that was listed.
struct PendingFolder
{
    std::vector<ListedEntry> entries;
    std::size_t next = 0;
    qsizetype pathLength = 0; // of its relative path, a prefix of the walk's current one
    dev_t device = 0;
    ino_t inode = 0;
};

// Decodes a directory entry name; absent when it is not valid UTF-8 (such names cannot be recorded).
std::optional<QString> decodedName(const char* name)
{
    const std::size_t length = std::strlen(name);
    bool ascii = true;
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(name, qsizetype(length));
    if (!PosixPath::isRepresentableName(name))
        return std::nullopt;
    return QString::fromUtf8(name, qsizetype(length));
}

std::u16string_view asStandardView(QStringView text)
{
    return std::u16string_view(text.utf16(), std::size_t(text.size()));
}

// Why one walk stopped, and whether walking again may succeed.
struct WalkFailure
{
    DownloadsFileScannerError error;
    bool entryVanished = false; // an entry the listing just yielded was gone when it was read
};

// Qt::UTC (not a QTimeZone) keeps the date inline: no allocation per date for 100,000 files.
class TreeWalk
{
public:
    TreeWalk(QString root, const DownloadsFileScanner::EntryListedHook& entryListed)
        : m_root(std::move(root)), m_entryListed(entryListed)
    {
    }

    std::expected<QList<DownloadFileSnapshot>, WalkFailure> run()
    {
        UniqueFd rootFd(::open(PosixPath::encode(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!rootFd)
            return std::unexpected(WalkFailure{DownloadsFileScannerError::unableToEnumerate(m_root)});
        if (const std::optional<int> error = enter(std::move(rootFd), QString()))
            return std::unexpected(WalkFailure{
                DownloadsFileScannerError::incompleteScan(m_root, PosixFileSystem::errorDescription(*error))});

        while (!m_folders.empty()) {
            PendingFolder& folder = m_folders.back();
            if (folder.next == folder.entries.size()) {
                if (auto failure = leave())
                    return std::unexpected(std::move(*failure));
                continue;
            }
            // Moved out: a descent below may grow m_folders and move this folder's entries.
            const ListedEntry entry = std::move(folder.entries[folder.next++]);
            if (auto failure = visit(entry))
                return std::unexpected(std::move(*failure));
        }
        return std::move(m_snapshots);
    }

private:
    QString absolutePath(const QString& relative) const
    {
        return relative.isEmpty() ? m_root : PosixPath::appending(m_root, relative);
    }

    // A listed entry that could not be read; ENOENT means it vanished after the listing named it.
    WalkFailure entryFailure(const QString& relative, int error) const
    {
        return {
            DownloadsFileScannerError::incompleteScan(absolutePath(relative), PosixFileSystem::errorDescription(error)),
            error == ENOENT};
    }

    std::optional<WalkFailure> visit(const ListedEntry& entry)
    {
        const char* rawName = entry.name.c_str();
        const std::optional<QString> name = decodedName(rawName);
        if (!name)
            return std::nullopt;
        QString relative;
        if (m_path.isEmpty()) {
            relative = *name;
        } else {
            relative.reserve(m_path.size() + 1 + name->size());
            relative.append(m_path).append(u'/').append(*name);
        }
        if (m_entryListed)
            m_entryListed(relative);

        if (entry.type == DT_DIR)
            return descend(rawName, std::move(relative));

        struct statx info
        {
        };
        if (::statx(m_current.get(), rawName, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT,
                    STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) != 0)
            return entryFailure(relative, errno);
        if (S_ISDIR(info.stx_mode))
            return descend(rawName, std::move(relative));
        if (!S_ISREG(info.stx_mode))
            return std::nullopt;
        return record(info, rawName, *name, relative);
    }

    std::optional<WalkFailure> descend(const char* rawName, QString relative)
    {
        // O_NOFOLLOW: a folder swapped for a link after it was listed fails instead of being followed.
        UniqueFd fd(::openat(m_current.get(), rawName, folderFlags));
        if (!fd)
            return entryFailure(relative, errno);
        if (const std::optional<int> error = enter(std::move(fd), relative))
            return WalkFailure{DownloadsFileScannerError::incompleteScan(absolutePath(relative),
                                                                         PosixFileSystem::errorDescription(*error))};
        return std::nullopt;
    }

    // Lists the folder and makes it the one the walk is in; errno when it cannot be listed.
    std::optional<int> enter(UniqueFd fd, QString relative)
    {
        struct stat info
        {
        };
        if (::fstat(fd.get(), &info) != 0)
            return errno;
        auto entries = listEntries(fd.get());
        if (!entries)
            return entries.error();
        m_folders.push_back({std::move(*entries), 0, relative.size(), info.st_dev, info.st_ino});
        m_path = std::move(relative);
        m_current = std::move(fd);
        return std::nullopt;
    }

    // Done with the current folder: back to its parent through "..", which a link cannot stand in
    // for. A parent that is no longer the folder listed means the finished folder was moved away
    // meanwhile, which a fresh walk sees right.
    std::optional<WalkFailure> leave()
    {
        m_folders.pop_back();
        if (m_folders.empty()) {
            m_current.reset();
            return std::nullopt;
        }
        const PendingFolder& parent = m_folders.back();
        UniqueFd fd(::openat(m_current.get(), "..", folderFlags));
        struct stat info
        {
        };
        if (!fd || ::fstat(fd.get(), &info) != 0)
            return entryFailure(m_path, errno);
        if (info.st_dev != parent.device || info.st_ino != parent.inode)
            return entryFailure(m_path, ENOENT);
        m_current = std::move(fd);
        m_path.truncate(parent.pathLength);
        return std::nullopt;
    }

    std::optional<WalkFailure> record(const struct statx& info, const char* rawName, const QString& name,
                                      const QString& relative)
    {
        // The identity is built from the same statx result as the metadata, so both describe one
        // and the same file even if the path is replaced meanwhile.
        const QString* prefix = identityPrefix(makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, rawName);
        if (!prefix || !(info.stx_mask & STATX_INO))
            return WalkFailure{DownloadsFileScannerError::incompleteScan(absolutePath(relative), identityFailure),
                               isGone(rawName, info.stx_ino)};

        DownloadFileSnapshot snapshot;
        snapshot.fileSystemIdentity = identityText(*prefix, info.stx_ino);
        snapshot.relativePath = relative;
        snapshot.fileName = name;
        if (info.stx_mask & STATX_SIZE)
            snapshot.size = quint64(info.stx_size);
        if (info.stx_mask & STATX_BTIME)
            snapshot.creationDate = utcDate(info.stx_btime);
        if (info.stx_mask & STATX_MTIME)
            snapshot.modificationDate = utcDate(info.stx_mtime);
        snapshot.fileCategory = categoryOf(name);
        m_snapshots.append(std::move(snapshot));
        return std::nullopt;
    }

    // The volume lookup opens the entry itself: it fails when the entry vanished or was replaced
    // after its statx, which is a vanished entry like any other, not a fault of the tree.
    bool isGone(const char* rawName, quint64 inode) const
    {
        struct stat now
        {
        };
        if (::fstatat(m_current.get(), rawName, &now, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        return quint64(now.st_ino) != inode;
    }

    // The identity prefix of the device's volume, looked up once per device through the first
    // entry met on it (`rawName` in the current folder, `inode` its inode).
    const QString* identityPrefix(dev_t device, quint64 inode, const char* rawName)
    {
        if (m_lastDevice && *m_lastDevice == device)
            return &m_lastPrefix;
        const auto found = m_prefixes.constFind(device);
        if (found == m_prefixes.cend()) {
            const std::optional<QString> uuid = VolumeIdentity::volumeUuidAt(m_current.get(), rawName, device, inode);
            if (!uuid)
                return nullptr;
            m_prefixes.insert(device, FileSystemIdentity::volumePrefix(*uuid));
        }
        m_lastDevice = device;
        m_lastPrefix = m_prefixes.value(device);
        return &m_lastPrefix;
    }

    static QString identityText(const QString& prefix, quint64 inode)
    {
        char16_t digits[20];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + inode % 10);
            inode /= 10;
        } while (inode != 0);
        QString text;
        text.reserve(prefix.size() + count);
        text.append(prefix);
        while (count > 0)
            text.append(QChar(digits[--count]));
        return text;
    }

    HistoryFileCategory categoryOf(const QString& name)
    {
        // The category depends on the extension alone, so one classification serves every name
        // with the same text after its last "."; names without an extension share one entry.
        const qsizetype dot = name.lastIndexOf(u'.');
        const bool hasExtension = dot > 0 && dot + 1 < name.size();
        const std::u16string_view key =
            hasExtension ? asStandardView(QStringView(name).sliced(dot + 1)) : std::u16string_view();
        if (const auto found = m_categories.find(key); found != m_categories.end())
            return found->second;
        const HistoryFileCategory category = FileTypeClassifier::category(name);
        // The map's keys view texts owned here; a QString's characters never move.
        m_categoryKeys.push_back(QString::fromUtf16(key.data(), qsizetype(key.size())));
        const QString& owned = m_categoryKeys.back();
        m_categories.emplace(asStandardView(owned), category);
        return category;
    }

    QString m_root;
    const DownloadsFileScanner::EntryListedHook& m_entryListed;
    std::vector<PendingFolder> m_folders;
    UniqueFd m_current; // the folder at the top of m_folders
    QString m_path;     // its relative path
    QList<DownloadFileSnapshot> m_snapshots;
    QHash<dev_t, QString> m_prefixes;
    std::optional<dev_t> m_lastDevice;
    QString m_lastPrefix;
    std::unordered_map<std::u16string_view, HistoryFileCategory> m_categories;
    std::vector<QString> m_categoryKeys;
};

// The user's collation; the C locale has no numeric ordering, so it falls back to English rules.
QCollator fileBrowserCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

std::expected<QList<DownloadFileSnapshot>, DownloadsFileScannerError>
DownloadsFileScanner::snapshots(const QString& root) const
{
    const QString standardRoot = PosixPath::standardized(root);
    for (int restarts = 0;; ++restarts) {
        auto walked = TreeWalk(standardRoot, m_entryListed).run();
        if (walked) {
            sortByRelativePath(*walked);
            return std::move(*walked);
        }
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
    struct Keyed
    {
        QCollatorSortKey key;
        qsizetype position;
    };
    const auto keysFor = [&snapshots](qsizetype begin, qsizetype end) {
        // One collator per thread: collators are not shared between threads.
        const QCollator collator = fileBrowserCollator();
        std::vector<Keyed> keys;
        keys.reserve(std::size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i)
            keys.push_back({collator.sortKey(std::as_const(snapshots)[i].relativePath), i});
        return keys;
    };

    // Collation keys are the bulk of the work on a large tree; a second thread computes half of them.
    constexpr qsizetype parallelThreshold = 20'000;
    const qsizetype count = snapshots.size();
    std::vector<Keyed> keys;
    if (count < parallelThreshold) {
        keys = keysFor(0, count);
    } else {
        std::vector<Keyed> upper;
        std::thread helper([&] { upper = keysFor(count / 2, count); });
        keys = keysFor(0, count / 2);
        helper.join();
        keys.reserve(std::size_t(count));
        std::move(upper.begin(), upper.end(), std::back_inserter(keys));
    }
    // Ties keep the enumeration order.
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.position < b.position;
    });

    QList<DownloadFileSnapshot> sorted;
    sorted.reserve(count);
    for (const Keyed& keyed : keys)
        sorted.append(std::move(snapshots[keyed.position]));
    snapshots = std::move(sorted);
}

} // namespace quorvel
