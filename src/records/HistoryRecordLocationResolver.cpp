/*
 * Works out which path to show for a history record by testing its recorded locations against the
 * root folder and the file system. candidatePaths() orders and filters the two recorded paths
 * without looking at the disk. existingItemPath() and resolve() then probe these candidates in
 * order, skipping links; only resolve() goes on to look for a surviving parent folder.
 */
#include "records/HistoryRecordLocationResolver.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixPath.h"
#include "records/AuthorizedRootContainment.h"

#include <sys/stat.h>

namespace quorvel {

using AuthorizedRootContainment::entryTypeReachedWithoutLinks;
using AuthorizedRootContainment::isInsideAuthorizedRoot;

QStringList HistoryRecordLocationResolver::candidatePaths(const OperationRecord& record, const QString& root)
{
    // Root and candidates are brought to the same standard form before they are compared, since
    // both the containment test and the duplicate check work on the path text.
    const QString standardRoot = PosixPath::standardized(root);
    const QStringList ordered = record.succeeded ? QStringList{record.destinationPath, record.sourcePath}
                                                 : QStringList{record.sourcePath, record.destinationPath};
    QStringList candidates;
    for (const QString& recorded : ordered) {
        if (recorded.isEmpty())
            continue;
        const QString candidate = PosixPath::standardized(
            recorded.startsWith(u'/') ? recorded : PosixPath::appending(standardRoot, recorded));
        if (isInsideAuthorizedRoot(candidate, standardRoot) && !candidates.contains(candidate))
            candidates.append(candidate);
    }
    return candidates;
}

std::optional<QString> HistoryRecordLocationResolver::existingItemPath(const OperationRecord& record,
                                                                       const QString& root)
{
    for (const QString& candidate : candidatePaths(record, root)) {
        const auto type = entryTypeReachedWithoutLinks(candidate, root);
        if (!type || *type == S_IFLNK)
            continue;
        // An entry whose identity cannot be obtained is passed over, and the record's other path
        // still gets its turn.
        if (FileSystemIdentity::identifier(candidate, false, false))
            return candidate;
    }
    return std::nullopt;
}

std::optional<HistoryRecordLocationResolution> HistoryRecordLocationResolver::resolve(const OperationRecord& record,
                                                                                      const QString& root)
{
    const QString standardRoot = PosixPath::standardized(root);
    const QStringList candidates = candidatePaths(record, standardRoot);

    // An item still at a recorded path; a link there is not followed and counts as nothing.
    for (const QString& candidate : candidates) {
        // Both candidates are tried here before any parent folder is considered. If a succeeded
        // record's destination is gone but an item lies at its source path, that item wins over
        // the destination's surviving folder.
        const auto type = entryTypeReachedWithoutLinks(candidate, standardRoot);
        if (!type || *type == S_IFLNK)
            continue;
        return *type == S_IFDIR ? HistoryRecordLocationResolution::openRecordedDirectory(candidate)
                                : HistoryRecordLocationResolution::revealItem(candidate);
    }

    // Otherwise the nearest real folder that survives above a recorded path.
    for (const QString& candidate : candidates) {
        if (const auto folder = AuthorizedRootContainment::nearestSurvivingFolder(candidate, standardRoot))
            return HistoryRecordLocationResolution::openRecordedDirectory(*folder);
    }
    return std::nullopt;
}

} // namespace quorvel
