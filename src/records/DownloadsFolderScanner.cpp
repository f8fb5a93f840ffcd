/*
 * Scans the chosen parts of a directory tree, listing folders directly or whole subtrees, and
 * returns snapshots of the regular files found. Each attempt runs in its own ScopedWalk, which
 * keeps a stack of listed folders and one descriptor for the innermost. Entries go through visit,
 * which either descends, pushing a folder, or records a snapshot; leave climbs back once a
 * folder's entries are used up. A failure carries a flag telling whether an entry vanished, and
 * only then does the outer loop start over with an empty result.
 */
#include "records/DownloadsFolderScanner.h"

#include "core/FileSystemIdentity.h"
#include "platform/DirectoryStream.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/VolumeIdentity.h"
#include "records/DownloadsFileScanner.h"
#include "records/FileTypeClassifier.h"

#include <QCoreApplication>
#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// O_NOFOLLOW guards only the last path component, which is enough here because every open using
// these flags names a single component or "..".
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString identityFailure()
{
    return QCoreApplication::translate("DownloadsFolderScanner", "无法验证文件身份或相对路径。");
}

struct ListedEntry
{
    // Raw bytes as the kernel listed them, since later calls relative to the folder need the exact
    // name.
    std::string name;
    // May be DT_UNKNOWN on file systems that don't report types; visit then asks statx.
    unsigned char type;
};

// A folder being worked through; only the innermost one holds a descriptor, its parent is reached
// again through "..", which must be the very folder that was listed.
struct OpenFolder
{
    std::vector<ListedEntry> entries;
    std::size_t next = 0;
    // Length of this folder's relative path, so leave can shorten the current path without storing
    // a copy per level.
    qsizetype pathLength = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

struct WalkFailure
{
    DownloadsFileScannerError error;
    // True when a fresh walk may succeed because the tree changed under this one.
    bool entryVanished = false;
};

// Drops entries that can never be a file or folder of the scan without a metadata read. DT_UNKNOWN
// passes through, and so do names such as "..a".
bool isSkippedAtListing(const char* name, unsigned char type)
{
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        return true;
    return type == DT_LNK || type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

// Reads the whole listing before any entry is visited, returning the errno value on failure.
// Records vary in length, so the offset advances by d_reclen; a read of zero bytes marks the end.
std::expected<std::vector<ListedEntry>, int> listEntries(int folder)
{
    alignas(struct dirent64) char buffer[16 * 1024];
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

std::optional<QString> decodedName(const char* name)
{
    if (!PosixPath::isRepresentableName(name))
        return std::nullopt;
    return QString::fromUtf8(name);
}

// What an open that met a link, a file or nothing where a folder was named means: the folder is
// not (or no longer) part of the tree as the whole-tree scan walks it.
bool meansNoFolder(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// Serves one attempt only: run moves the result out, and the root and scope are held by reference,
// so both must outlive it.
class ScopedWalk
{
public:
    ScopedWalk(const QString& root, const DownloadsIndexScope& scope) : m_root(root), m_scope(scope) {}

    std::expected<DownloadsFolderScanner::Result, WalkFailure> run()
    {
        // Snapshots are appended without a duplicate check, so a file appears once only if the
        // scope's folders and subtrees don't overlap.
        for (const QString& folder : m_scope.folders()) {
            if (auto failure = walk(folder, false))
                return std::unexpected(std::move(*failure));
        }
        for (const QString& subtree : m_scope.subtrees()) {
            if (auto failure = walk(subtree, true))
                return std::unexpected(std::move(*failure));
        }
        DownloadsFileScanner::sortByRelativePath(m_result.snapshots);
        return std::move(m_result);
    }

private:
    QString absolutePath(const QString& relative) const
    {
        return relative.isEmpty() ? m_root : PosixPath::appending(m_root, relative);
    }

    // Only ENOENT counts as vanished; other errors, such as EACCES, would likely repeat and end
    // the scan at once.
    WalkFailure entryFailure(const QString& relative, int error) const
    {
        return {
            DownloadsFileScannerError::incompleteScan(absolutePath(relative), PosixFileSystem::errorDescription(error)),
            error == ENOENT};
    }

    // Opens the folder component by component without following a link; nothing when the tree
    // holds no real folder there.
    std::expected<std::optional<UniqueFd>, WalkFailure> openFolder(const QString& relative) const
    {
        // Opened without O_NOFOLLOW, so the root itself may be a link. Failing to open it is an
        // error rather than an empty result.
        UniqueFd current(::open(PosixPath::encode(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!current)
            return std::unexpected(WalkFailure{DownloadsFileScannerError::unableToEnumerate(m_root)});
        if (relative.isEmpty())
            return std::optional<UniqueFd>(std::move(current));
        const QStringList components = relative.split(u'/');
        QString reached;
        // For "a/b", opens "a" from the root, then "b" from "a". A single open of "a/b" would
        // still follow a link at "a".
        for (const QString& component : components) {
            reached = reached.isEmpty() ? component : reached + u'/' + component;
            UniqueFd next(::openat(current.get(), PosixPath::encode(component).constData(), folderFlags));
            if (!next) {
                const int error = errno;
                if (meansNoFolder(error))
                    return std::optional<UniqueFd>();
                return std::unexpected(entryFailure(reached, error));
            }
            current = std::move(next);
        }
        return std::optional<UniqueFd>(std::move(current));
    }

    std::optional<WalkFailure> walk(const QString& relative, bool recursive)
    {
        auto opened = openFolder(relative);
        if (!opened)
            return std::move(opened.error());
        // A scoped folder that no longer exists contributes no files and is not a failure.
        if (!*opened)
            return std::nullopt;
        m_recursive = recursive;
        if (const std::optional<int> error = enter(std::move(**opened), relative))
            return WalkFailure{DownloadsFileScannerError::incompleteScan(absolutePath(relative),
                                                                         PosixFileSystem::errorDescription(*error))};
        // The explicit stack keeps deep trees from using up the call stack.
        while (!m_folders.empty()) {
            OpenFolder& folder = m_folders.back();
            if (folder.next == folder.entries.size()) {
                if (auto failure = leave())
                    return failure;
                continue;
            }
            // Moved out first because visiting may push onto m_folders, which can reallocate and
            // leave the folder reference dangling.
            const ListedEntry entry = std::move(folder.entries[folder.next++]);
            if (auto failure = visit(entry))
                return failure;
        }
        return std::nullopt;
    }

    // Returns nothing both when the entry was handled and when it was skipped; a value stops the
    // walk.
    std::optional<WalkFailure> visit(const ListedEntry& entry)
    {
        const char* rawName = entry.name.c_str();
        const std::optional<QString> name = decodedName(rawName);
        if (!name)
            return std::nullopt;
        const QString relative = m_path.isEmpty() ? *name : m_path + u'/' + *name;
        // A listed type of DT_DIR settles the matter without a statx call.
        if (entry.type == DT_DIR)
            return m_recursive ? descend(rawName, relative) : std::nullopt;

        struct statx info
        {
        };
        if (::statx(m_current.get(), rawName, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT,
                    STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) != 0)
            return entryFailure(relative, errno);
        // Reached when the listing gave no type, or the entry became a folder after it was listed.
        if (S_ISDIR(info.stx_mode))
            return m_recursive ? descend(rawName, relative) : std::nullopt;
        if (!S_ISREG(info.stx_mode))
            return std::nullopt;
        return record(info, rawName, *name, relative);
    }

    std::optional<WalkFailure> descend(const char* rawName, const QString& relative)
    {
        UniqueFd fd(::openat(m_current.get(), rawName, folderFlags));
        if (!fd)
            return entryFailure(relative, errno);
        if (const std::optional<int> error = enter(std::move(fd), relative))
            return WalkFailure{DownloadsFileScannerError::incompleteScan(absolutePath(relative),
                                                                         PosixFileSystem::errorDescription(*error))};
        return std::nullopt;
    }

    // Changes the walk's state only after both the identity and the listing have been read, so the
    // stack, path and descriptor always move together.
    std::optional<int> enter(UniqueFd fd, const QString& relative)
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
        m_path = relative;
        m_current = std::move(fd);
        return std::nullopt;
    }

    std::optional<WalkFailure> leave()
    {
        m_folders.pop_back();
        // The starting folder is done; its own parent lies outside this walk and must not be
        // opened.
        if (m_folders.empty()) {
            m_current.reset();
            return std::nullopt;
        }
        const OpenFolder& parent = m_folders.back();
        UniqueFd fd(::openat(m_current.get(), "..", folderFlags));
        struct stat info
        {
        };
        if (!fd || ::fstat(fd.get(), &info) != 0)
            return entryFailure(m_path, errno);
        // If "a/b" was moved into "c" while being read, ".." now opens "c", whose inode differs
        // from the one stored for "a". Reporting ENOENT sets the vanished flag.
        if (info.st_dev != parent.device || info.st_ino != parent.inode)
            return entryFailure(m_path, ENOENT); // moved away meanwhile: a fresh walk sees it right
        m_current = std::move(fd);
        // With "a/b" current and a parent length of 1, this leaves "a"; a length of 0 gives the
        // root's empty path.
        m_path.truncate(parent.pathLength);
        return std::nullopt;
    }

    std::optional<WalkFailure> record(const struct statx& info, const char* rawName, const QString& name,
                                      const QString& relative)
    {
        const dev_t device = makedev(info.stx_dev_major, info.stx_dev_minor);
        // The prefix is looked up once per device, as a subtree may cross into other mounted
        // volumes.
        auto prefix = m_prefixes.constFind(device);
        if (prefix == m_prefixes.cend()) {
            const std::optional<QString> uuid =
                VolumeIdentity::volumeUuidAt(m_current.get(), rawName, device, ino_t(info.stx_ino));
            if (!uuid || !(info.stx_mask & STATX_INO))
                return WalkFailure{DownloadsFileScannerError::incompleteScan(absolutePath(relative), identityFailure()),
                                   isGone(rawName, info.stx_ino)};
            prefix = m_prefixes.insert(device, FileSystemIdentity::volumePrefix(*uuid));
        }
        DownloadFileSnapshot snapshot;
        // Inode numbers are unique only within a volume, hence the prefix: inode 42 becomes the
        // prefix followed by "42".
        snapshot.fileSystemIdentity = *prefix + QString::number(info.stx_ino);
        snapshot.relativePath = relative;
        snapshot.fileName = name;
        // The mask tells which fields the file system really supplied; the others keep the
        // snapshot's defaults, creation time being the one most often absent.
        if (info.stx_mask & STATX_SIZE)
            snapshot.size = quint64(info.stx_size);
        if (info.stx_mask & STATX_BTIME)
            snapshot.creationDate = utcDate(info.stx_btime);
        if (info.stx_mask & STATX_MTIME)
            snapshot.modificationDate = utcDate(info.stx_mtime);
        snapshot.fileCategory = FileTypeClassifier::category(name);
        // One file with several hard links sets this for the whole result.
        if ((info.stx_mask & STATX_NLINK) && info.stx_nlink > 1)
            m_result.metLinkedFiles = true;
        m_result.snapshots.append(std::move(snapshot));
        return std::nullopt;
    }

    // A different inode under the same name means the listed file was replaced, which counts as
    // gone. Errors other than ENOENT do not.
    bool isGone(const char* rawName, quint64 inode) const
    {
        struct stat now
        {
        };
        if (::fstatat(m_current.get(), rawName, &now, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        return quint64(now.st_ino) != inode;
    }

    const QString& m_root;
    const DownloadsIndexScope& m_scope;
    bool m_recursive = false;
    std::vector<OpenFolder> m_folders;
    // Refers to the folder at the back of m_folders, with m_path as its relative path.
    UniqueFd m_current;
    QString m_path;
    QHash<dev_t, QString> m_prefixes;
    DownloadsFolderScanner::Result m_result;
};

} // namespace

std::expected<DownloadsFolderScanner::Result, DownloadsFileScannerError>
DownloadsFolderScanner::snapshots(const QString& root, const DownloadsIndexScope& scope) const
{
    const QString standardRoot = PosixPath::standardized(root);
    // Makes at most maximumRestarts + 1 attempts; the last one's error is returned even if an
    // entry vanished.
    for (int restarts = 0;; ++restarts) {
        auto walked = ScopedWalk(standardRoot, scope).run();
        if (walked)
            return std::move(*walked);
        if (!walked.error().entryVanished || restarts == maximumRestarts)
            return std::unexpected(std::move(walked.error().error));
    }
}

} // namespace quorvel
