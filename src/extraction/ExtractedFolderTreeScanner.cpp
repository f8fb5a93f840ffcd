/*
 * Walks a folder through descriptors and returns a sorted snapshot of its entries, or an error as
 * soon as something is changing, unsupported or over a limit. scan stamps the folder by path;
 * visit then recurses with the stamp its caller saw and compares it with the opened directory
 * before and after listing. One Walk serves the whole recursion, so entry count, bytes and
 * deadline apply to the tree and not to a single directory. A last stamp by path shows whether the
 * walked folder is still the one found there.
 */
#include "extraction/ExtractedFolderTreeScanner.h"

#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "extraction/ArchiveManifest.h"
#include "platform/DirectoryStream.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QSet>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

// If a directory is swapped for a symbolic link after it was examined, the open fails instead of
// following the link.
constexpr int directoryOpenFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;

// The clock is borrowed from the scanner, which outlives the walk.
struct Walk
{
    int maximumEntries = 0;
    quint64 device = 0;
    Uptime deadline{};
    const UptimeSource* uptime = nullptr;
    QList<ExtractedFolderTreeEntry> entries;
    QSet<QString> seenPaths;
    quint64 totalBytes = 0;
};

// An empty result differs from every expected stamp, so callers treat a failed fstat like a
// change.
std::optional<ExtractionFileStamp> descriptorStamp(int descriptor)
{
    struct ::stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return ExtractionFileStamp::fromStatus(status);
}

std::expected<void, ArchiveManifestError> visit(Walk& walk, int descriptor, const QString& prefix,
                                                const ExtractionFileStamp& expected)
{
    const auto busy = std::unexpected(ArchiveManifestError::busy);
    // Between the caller's stat and the open another directory could have taken this name; the
    // stamp of the opened one reveals that.
    if (descriptorStamp(descriptor) != expected)
        return busy;
    // The listing gets its own descriptor: closedir closes it, the caller keeps `descriptor`. Plain
    // dup would drop close-on-exec, letting a process started meanwhile inherit it.
    UniqueFd listingDescriptor(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!listingDescriptor)
        return busy;
    const DirectoryStream listing = openDirectoryStream(listingDescriptor);
    if (!listing)
        return busy;

    // Names are decoded exactly, a leading U+FEFF included, as the archive side decodes entry
    // paths. Its error flag stays set once raised; the first undecodable name ends the walk anyway.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);

    while (true) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared each time because the calls in the loop body may set it.
        errno = 0;
        const dirent* item = ::readdir(listing.get());
        if (item == nullptr)
            break;
        if ((*walk.uptime)() >= walk.deadline)
            return std::unexpected(ArchiveManifestError::limitExceeded);
        const QString name = decoder(QByteArrayView(item->d_name, qsizetype(std::strlen(item->d_name))));
        if (decoder.hasError())
            return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        // Tested before adding, so a tree with exactly the maximum passes and the next entry
        // fails.
        if (walk.entries.size() >= walk.maximumEntries)
            return std::unexpected(ArchiveManifestError::limitExceeded);

        const auto path = ArchiveManifest::normalizedPath(prefix + name);
        if (!path)
            return std::unexpected(path.error());
        // Two names that normalise alike (composed and decomposed forms) cannot both be matched.
        if (walk.seenPaths.contains(*path))
            return busy;
        walk.seenPaths.insert(*path);

        struct ::stat status
        {
        };
        // A different device number means that another file system is mounted here, and the walk
        // does not enter it.
        if (::fstatat(descriptor, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            static_cast<quint64>(status.st_dev) != walk.device)
            return busy;
        const bool isDirectory = S_ISDIR(status.st_mode);
        // Links, FIFOs, sockets and devices are refused, and so is a file with a second hard link,
        // which could be changed through a name outside this folder.
        if (!(isDirectory || (S_ISREG(status.st_mode) && status.st_nlink == 1)) || status.st_size < 0)
            return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
        const quint64 size = isDirectory ? 0 : static_cast<quint64>(status.st_size);
        walk.totalBytes += size;
        if (walk.totalBytes > static_cast<quint64>(ExtractedFolderTreeScanner::maximumTotalBytes))
            return std::unexpected(ArchiveManifestError::limitExceeded);
        const ExtractionFileStamp stamp = ExtractionFileStamp::fromStatus(status);
        walk.entries.append(ExtractedFolderTreeEntry{*path, isDirectory, size, stamp, QByteArray(item->d_name)});

        if (isDirectory) {
            // The descriptor stays open during the recursion, so the number open at once grows
            // with the depth of the tree, not with its size.
            const UniqueFd child(::openat(descriptor, item->d_name, directoryOpenFlags));
            if (!child)
                return busy;
            if (auto visited = visit(walk, child.get(), *path + u'/', stamp); !visited)
                return visited;
        }
    }
    // errno still comes from the readdir that ended the loop. The second stamp check catches
    // entries added or removed while the directory was listed.
    if (errno != 0 || descriptorStamp(descriptor) != expected)
        return busy;
    return {};
}

} // namespace

std::expected<ExtractedFolderTree, ArchiveManifestError>
ExtractedFolderTreeScanner::scan(const QString& folderPath) const
{
    const QByteArray encoded = PosixPath::encode(folderPath);
    struct ::stat status
    {
    };
    // lstat does not follow a link, so a symbolic link to a folder is refused, as are folders that
    // carry the program's own date marker or are managed containers.
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        QuorvelDirectoryOwnershipMarker::read(QuorvelDirectoryOwnershipMarker::dateAttributeName, folderPath) ||
        QuorvelDirectoryOwnershipMarker::isManagedContainer(folderPath))
        return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
    const ExtractionFileStamp rootStamp = ExtractionFileStamp::fromStatus(status);

    Walk walk;
    walk.maximumEntries = m_maximumEntries;
    walk.device = rootStamp.device;
    walk.uptime = &m_uptime;
    walk.deadline = m_uptime() + timeLimit;

    const UniqueFd folder(::open(encoded.constData(), directoryOpenFlags));
    if (!folder)
        return std::unexpected(ArchiveManifestError::busy);
    if (auto visited = visit(walk, folder.get(), QString(), rootStamp); !visited)
        return std::unexpected(visited.error());
    // The descriptor follows the folder if it is renamed, so only a new look at the path shows
    // that something else now stands there.
    if (ExtractionFileStamp::read(folderPath) != rootStamp)
        return std::unexpected(ArchiveManifestError::busy);

    // readdir gives no fixed order. Sorting makes two scans of an unchanged folder compare equal
    // and puts "a" before "a/b", which the move guard needs to find each parent already held.
    std::sort(walk.entries.begin(), walk.entries.end(),
              [](const ExtractedFolderTreeEntry& left, const ExtractedFolderTreeEntry& right) {
                  return left.path < right.path;
              });
    return ExtractedFolderTree{rootStamp, std::move(walk.entries)};
}

} // namespace quorvel
