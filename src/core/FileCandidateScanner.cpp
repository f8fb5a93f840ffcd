/*
 * Turns directory entries and single paths into snapshots, both through snapshotOf(). A listing
 * hands it the open folder, the bare entry name and a shared volume pass; a single lookup hands it
 * the whole path and no pass. isExtractedFolderCandidate() then works on a finished snapshot,
 * looking first at its fields and name and only then asking the ownership marker about its path.
 */
#include "core/FileCandidateScanner.h"

#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/DirectoryStream.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/VolumeIdentity.h"
#include "platform/VolumeUuidPass.h"

#include <QTimeZone>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace quorvel {

// The attributes of one entry; `name` is relative to `directoryFd` (AT_FDCWD for a path).
std::optional<TopLevelFileSnapshot> FileCandidateScanner::snapshotOf(int directoryFd, const char* name,
                                                                     const QString& path, VolumeUuidPass* pass) const
{
    struct statx info
    {
    };
    // One call for the type, size, both dates, the birth time and the identity; the final link is not
    // followed.
    if (::statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_BASIC_STATS | STATX_BTIME | VolumeIdentity::statxFields, &info) != 0)
        return std::nullopt;
    // The mask tells which fields were really filled in. Without the type the item cannot be
    // classified, so it is dropped; a missing size or date below only leaves its field unset.
    if (!(info.stx_mask & STATX_TYPE))
        return std::nullopt;

    TopLevelFileSnapshot snapshot;
    snapshot.url = path;
    // A link has no item identity of its own: its path stands in.
    const mode_t type = info.stx_mode & S_IFMT;
    std::optional<QString> identity;
    if (m_identities)
        identity = m_identities(path);
    else if (type != S_IFLNK)
        identity = FileSystemIdentity::identifierOf(directoryFd, name, info, pass);
    // The path also stands in for a file or folder whose identity could not be determined, so the
    // field is filled in any case. Such an identity changes when the item is renamed.
    snapshot.identity = identity.value_or(PosixPath::standardized(path));
    snapshot.fileName = PosixPath::lastComponent(path);
    snapshot.isHidden = snapshot.fileName.startsWith(u'.');
    snapshot.isDirectory = type == S_IFDIR;
    snapshot.isRegularFile = type == S_IFREG;
    snapshot.isSymbolicLink = type == S_IFLNK;
    // Folders report no size (a directory's st_size is not a content size).
    if ((info.stx_mask & STATX_SIZE) && (snapshot.isRegularFile || snapshot.isSymbolicLink))
        snapshot.size = info.stx_size;
    if (info.stx_mask & STATX_BTIME)
        snapshot.creationDate = utcDate(info.stx_btime);
    if (info.stx_mask & STATX_MTIME) {
        snapshot.modificationDate = utcDate(info.stx_mtime);
        snapshot.modificationTimestamp = FileTimestamp::fromStatx(info.stx_mtime);
    }
    if (info.stx_mask & STATX_CTIME)
        snapshot.statusChangeTimestamp = FileTimestamp::fromStatx(info.stx_ctime);
    // Tells apart items that reuse an inode. Where no birth time is reported the status change
    // time takes its place, and that one also moves on when the same file is renamed or its mode
    // changes.
    if (info.stx_mask & STATX_BTIME)
        snapshot.incarnation = FileTimestamp::fromStatx(info.stx_btime);
    else if (info.stx_mask & STATX_CTIME)
        snapshot.incarnation = FileTimestamp::fromStatx(info.stx_ctime);
    return snapshot;
}

QString FileCandidateScannerError::description() const
{
    return PosixFileSystem::errorDescription(errorCode);
}

std::expected<QList<TopLevelFileSnapshot>, FileCandidateScannerError>
FileCandidateScanner::snapshotsDirectlyInside(const QString& folder) const
{
    UniqueFd descriptor(::open(PosixPath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return std::unexpected(FileCandidateScannerError{errno, folder});
    // Taken before the descriptor is passed on. Entries are looked up relative to this open
    // folder, so renaming the folder during the listing does not lead the lookups elsewhere.
    const int directoryFd = descriptor.get();
    const DirectoryStream directory = openDirectoryStream(descriptor);
    if (!directory)
        return std::unexpected(FileCandidateScannerError{errno, folder});

    QList<TopLevelFileSnapshot> snapshots;
    // Lives for this call only, so a remembered volume UUID does not outlast the listing.
    VolumeUuidPass volumes;
    while (true) {
        // A null from readdir means either the end or an error, and only errno tells which. It is
        // cleared in each round because the work on the previous entry may have left it set. An
        // error midway discards the snapshots gathered so far, so a partial list is not taken for
        // a whole one.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                return std::unexpected(FileCandidateScannerError{errno, folder});
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Checked before the conversion below, which would replace invalid bytes and yield a path
        // that does not name this entry.
        if (!PosixPath::isRepresentableName(name))
            continue;
        const QString path = PosixPath::appending(folder, QString::fromUtf8(name));
        if (auto snapshot = snapshotOf(directoryFd, name, path, &volumes))
            snapshots.append(std::move(*snapshot));
    }
    return snapshots;
}

std::optional<TopLevelFileSnapshot> FileCandidateScanner::snapshot(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    return snapshotOf(AT_FDCWD, PosixPath::encode(path).constData(), path, nullptr);
}

bool FileCandidateScanner::isExtractedFolderCandidate(const TopLevelFileSnapshot& snapshot) const
{
    if (!snapshot.isDirectory || snapshot.isPackage || snapshot.isHidden || snapshot.isSymbolicLink ||
        snapshot.fileName.startsWith(u'.'))
        return false;
    // Judged with the browsers' suffixes whatever this scanner's policy: photos.part is never a candidate.
    static const DownloadCandidatePolicy browserPolicy;
    // The type is passed as false because isEligible() refuses folders; here only the name is to
    // be judged.
    if (!browserPolicy.isEligible(snapshot.fileName, false, false))
        return false;
    if (QuorvelDirectoryOwnershipMarker::dateIdentifier(snapshot.url))
        return false;
    return !QuorvelDirectoryOwnershipMarker::isManagedContainer(snapshot.url);
}

} // namespace quorvel
