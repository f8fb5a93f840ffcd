/*
 * Gives the engine a callback that builds the move guard for the root the engine passes in, and
 * turns a guard failure into its user text.
 */
#include "extraction/ExtractedFolderMove.h"

#include "core/ArchiveEngine.h"
#include "extraction/ExtractedFolderMoveGuard.h"

namespace quorvel {

ArchiveFileMoveResult moveExtractedFolder(const ArchiveEngine& engine, const ExtractedFolderEvidence& evidence,
                                          const ArchiveDay& sourceDay, const ArchiveDay& reference, const QString& root,
                                          const std::optional<QString>& expectedTargetDirectoryIdentity,
                                          DeferredFolderSyncs* deferredSyncs)
{
    // The callback refers to the evidence and is itself handed over by address, so both are valid
    // only until this function returns.
    const FolderMoveHoldAcquirer acquireGuard =
        [&evidence](const QString& standardizedRoot) -> std::expected<std::unique_ptr<ArchiveMoveHold>, QString> {
        auto guard = ExtractedFolderMoveGuard::make(evidence, standardizedRoot);
        if (!guard)
            return std::unexpected(description(guard.error()));
        // Ownership passes on as the base type, whose virtual destructor still releases the guard.
        return std::unique_ptr<ArchiveMoveHold>(std::move(*guard));
    };
    return engine.moveItem(evidence.folderURL, sourceDay, reference, root, evidence.folderIdentity,
                           expectedTargetDirectoryIdentity, &acquireGuard, deferredSyncs);
}

} // namespace quorvel
