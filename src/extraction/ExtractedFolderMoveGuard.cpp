/*
 * Checks the evidence against the disk and opens the folder with all its entries, so that they
 * stay held until the guard goes. The order in acquire matters: location and identities, a full
 * scan, a hold on each entry, then a second full scan, so that a change made before the last lock
 * shows up. Descriptors gather in m_descriptors, and a failure at any step destroys the half-built
 * guard, which releases them. Most of the checks here report a difference as busy.
 */
#include "extraction/ExtractedFolderMoveGuard.h"

#include "core/FileSystemIdentity.h"
#include "extraction/ExtractedFolderRecognizer.h"
#include "extraction/ExtractedFolderTreeScanner.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/WriteLeaseProbe.h"

#include <QHash>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace quorvel {

namespace {

// O_NONBLOCK keeps the open from waiting if a FIFO has taken the file's place, and O_NOFOLLOW
// makes it fail on a symbolic link in the last component.
constexpr int fileOpenFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
constexpr int directoryOpenFlags = fileOpenFlags | O_DIRECTORY;

// "/a/b" gives "/a", and "/a", whose only slash is at 0, gives "/" rather than an empty string.
QString parentPath(const QString& standardizedPath)
{
    const qsizetype slash = standardizedPath.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : standardizedPath.left(slash);
}

} // namespace

std::expected<std::unique_ptr<ExtractedFolderMoveGuard>, ArchiveManifestError>
ExtractedFolderMoveGuard::make(const ExtractedFolderEvidence& evidence, const QString& root)
{
    std::unique_ptr<ExtractedFolderMoveGuard> guard(new ExtractedFolderMoveGuard());
    if (auto acquired = guard->acquire(evidence, root); !acquired)
        return std::unexpected(acquired.error()); // the guard's destructor lets go of what it took
    return guard;
}

ExtractedFolderMoveGuard::~ExtractedFolderMoveGuard()
{
    releaseAll();
}

void ExtractedFolderMoveGuard::releaseAll()
{
    // A flock belongs to the open file description, so a copy inherited by a child process would
    // keep it alive after a plain close; unlocking first ends it at once.
    for (const UniqueFd& descriptor : m_descriptors)
        ::flock(descriptor.get(), LOCK_UN);
    m_descriptors.clear();
}

std::expected<void, ArchiveManifestError> ExtractedFolderMoveGuard::acquire(const ExtractedFolderEvidence& evidence,
                                                                            const QString& root)
{
    const auto busy = std::unexpected(ArchiveManifestError::busy);
    const QString folder = PosixPath::standardized(evidence.folderURL);
    // Only a direct child of the root qualifies; a deeper folder is refused.
    if (parentPath(folder) != PosixPath::standardized(root))
        return busy;
    if (FileSystemIdentity::identifier(folder, true, false) != evidence.folderIdentity)
        return busy;
    if (!ExtractedFolderRecognizer::isSafeArchiveURL(evidence.archiveURL, root) ||
        FileSystemIdentity::identifier(evidence.archiveURL, false, false) != evidence.archiveIdentity ||
        ExtractionFileStamp::read(evidence.archiveURL) != evidence.archiveStamp)
        return busy;

    const ExtractedFolderTreeScanner scanner(ExtractedFolderRecognizer::maximumTreeEntries);
    const auto before = scanner.scan(folder);
    if (!before)
        return std::unexpected(before.error());
    if (*before != evidence.tree)
        return busy;
    // The scanner admits larger trees than the guard, which needs one descriptor for each entry.
    if (evidence.tree.entries.size() > maximumEntries)
        return std::unexpected(ArchiveManifestError::limitExceeded);

    // Only the folder itself is opened by its full path. Everything below is opened relative to a
    // held directory, so renaming a parent cannot redirect the lookup.
    const auto folderDescriptor = hold(PosixPath::encode(folder), std::nullopt, evidence.tree.rootStamp, true);
    if (!folderDescriptor)
        return std::unexpected(folderDescriptor.error());
    // Maps a relative path to its held descriptor, with the empty path for the folder itself. For
    // "a/b.txt" the parent key is "a"; for "c.txt" it is empty. The numbers are borrowed from
    // m_descriptors.
    QHash<QString, int> directories{{QString(), *folderDescriptor}};
    // Sorted by path, so every folder is held before anything inside it.
    for (const ExtractedFolderTreeEntry& entry : evidence.tree.entries) {
        const qsizetype slash = entry.path.lastIndexOf(u'/');
        const QString parent = slash < 0 ? QString() : entry.path.left(slash);
        const auto parentDescriptor = directories.constFind(parent);
        if (parentDescriptor == directories.cend())
            return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
        const auto descriptor = hold(entry.fileSystemName, *parentDescriptor, entry.stamp, entry.isDirectory);
        if (!descriptor)
            return std::unexpected(descriptor.error());
        if (entry.isDirectory)
            directories.insert(entry.path, *descriptor);
    }

    // The holds cover only known entries, so a file added since the first scan is noticed only
    // here.
    const auto after = scanner.scan(folder);
    if (!after || *after != evidence.tree)
        return busy;
    return {};
}

std::expected<int, ArchiveManifestError> ExtractedFolderMoveGuard::hold(const QByteArray& path,
                                                                        std::optional<int> parent,
                                                                        const ExtractionFileStamp& expected,
                                                                        bool isDirectory)
{
    const auto busy = std::unexpected(ArchiveManifestError::busy);
    // A NUL would cut the name short in the C call, and a slash in a relative name would reach
    // past the parent directory.
    if (path.isEmpty() || path.contains('\0') || (parent && path.contains('/')))
        return busy;
    const int flags = isDirectory ? directoryOpenFlags : fileOpenFlags;
    UniqueFd descriptor(parent ? ::openat(*parent, path.constData(), flags) : ::open(path.constData(), flags));
    if (!descriptor)
        return busy;
    struct ::stat status
    {
    };
    if (::fstat(descriptor.get(), &status) != 0)
        return busy;
    // Checked on the opened descriptor and not on the path, so the object compared is the very one
    // that is kept.
    if ((isDirectory ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) ||
        ExtractionFileStamp::fromStatus(status) != expected)
        return busy;
    // LOCK_NB turns a lock held elsewhere into busy at once instead of waiting for it.
    if (!isDirectory && ::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return busy;
    // A writer need not take a flock; the lease probe sees any other open descriptor. It runs on this
    // descriptor because opening another would itself count as one. Where leases are unavailable
    // only the lock above decides.
    if (!isDirectory && WriteLeaseProbe::probe(descriptor.get()) == WriteLeaseProbe::Result::openElsewhere)
        return busy;
    m_descriptors.push_back(std::move(descriptor));
    // The vector may move its elements as it grows, but the descriptor number stays the same, so
    // callers can go on using it while the guard holds it.
    return m_descriptors.back().get();
}

} // namespace quorvel
