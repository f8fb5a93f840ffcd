/*
 * Builds an absolute path from an index row by checking the row's relative path as text and then
 * looking at the folders on disk with lstat. The lookup for hand-off starts from that recorded
 * path and compares the identity found there with the one in the row, so another file that has
 * taken over the path is refused. Nothing is cached: an answer describes the disk at the moment of
 * the call.
 */
#include "records/IndexedDownloadFileLocationResolver.h"

#include "core/FileSystemIdentity.h"
#include "core/ManagedDayFolder.h"
#include "platform/PosixPath.h"
#include "records/AuthorizedRootContainment.h"

#include <sys/stat.h>

namespace quorvel {

std::optional<QString> IndexedDownloadFileLocationResolver::recordedItemPath(const IndexedDownloadFile& file,
                                                                             const QString& root)
{
    if (!ManagedDayFolder::isValidRelativePath(file.relativePath))
        return std::nullopt;
    const QString standardRoot = PosixPath::standardized(root);
    const QStringList pieces = file.relativePath.split(u'/', Qt::SkipEmptyParts);
    QString current = standardRoot;
    // Stops before the last piece, which is the item: for "05/0503/a.pdf" this looks at "05" and
    // "05/0503". A folder that lstat does not find passes, so a row whose folder was deleted still
    // resolves.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        current = PosixPath::appending(current, pieces[i]);
        struct stat info
        {
        };
        const bool exists = ::lstat(PosixPath::encode(current).constData(), &info) == 0;
        // A file, a link or anything else that is not a real folder in place of a folder of the path.
        if (exists && !FileSystemIdentity::identifier(current, true, false))
            return std::nullopt;
    }
    const QString item = PosixPath::standardized(PosixPath::appending(standardRoot, file.relativePath));
    if (!AuthorizedRootContainment::isInsideAuthorizedRoot(item, standardRoot))
        return std::nullopt;
    return item;
}

std::optional<QString> IndexedDownloadFileLocationResolver::existingItemPath(const IndexedDownloadFile& file,
                                                                             const QString& root)
{
    if (!file.isPresent)
        return std::nullopt;
    const std::optional<QString> item = recordedItemPath(file, root);
    if (!item)
        return std::nullopt;
    const std::optional<QString> identity = FileSystemIdentity::identifier(*item, false, false);
    if (!identity)
        return std::nullopt;
    if (*identity == file.fileSystemIdentity)
        return item;
    // The texts differ here. That is accepted only if at least one side is a legacy identity and
    // the inodes agree; two identities of the current form must be equal as text.
    const auto recorded = FileSystemIdentity::components(file.fileSystemIdentity);
    const auto current = FileSystemIdentity::components(*identity);
    if (recorded && current && (recorded->isLegacy || current->isLegacy) && recorded->inode == current->inode)
        return item;
    return std::nullopt;
}

} // namespace quorvel
