/*
 * Collects folders under their standardized path, syncs each once, and turns a recorded failure
 * into a warning on moves into that folder. The calls go note(), sync(), applyTo(): before sync()
 * no failure is recorded, so applyTo() would change nothing.
 */
#include "core/DeferredFolderSyncs.h"

#include "core/ArchiveEngine.h"
#include "platform/PosixPath.h"

namespace quorvel {
namespace {

QString folderOf(const QString& path)
{
    const QString standardized = PosixPath::standardized(path);
    const qsizetype slash = standardized.lastIndexOf(u'/');
    // The slash of "/a" is at 0, so its folder is "/" and not an empty text.
    return slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
}

} // namespace

void DeferredFolderSyncs::note(const QString& folder)
{
    const QString standardized = PosixPath::standardized(folder);
    if (!m_folders.contains(standardized))
        m_folders.insert(standardized, Folder{});
}

void DeferredFolderSyncs::sync(const ArchiveFileOperations& operations)
{
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
        if (it->synced)
            continue;
        // Set before the call, so a folder whose sync failed is not tried again and keeps its
        // error.
        it->synced = true;
        if (auto synced = operations.syncFolder(it.key()); !synced)
            it->failure = synced.error();
    }
}

void DeferredFolderSyncs::applyTo(ArchiveFileMoveResult& result) const
{
    if (!result.succeeded || result.destinationPath == result.sourcePath)
        return;
    const auto found = m_folders.constFind(folderOf(result.destinationPath));
    if (found != m_folders.constEnd() && found->failure)
        result.errorMessage = ArchiveEngine::folderSyncWarningPrefix() + *found->failure;
}

} // namespace quorvel
