#pragma once

#include "core/ArchiveDay.h"
#include "core/ArchiveEngineResults.h"
#include "extraction/ExtractedFolderEvidence.h"

#include <QString>

#include <optional>

namespace quorvel {

class ArchiveEngine;
class DeferredFolderSyncs;

// Files a proved extracted folder whole: the engine's move of `evidence.folderURL` (top level only,
// renamed without ever replacing anything) with the folder's identity expected and the move guard
// held across the rename.
[[nodiscard]] ArchiveFileMoveResult moveExtractedFolder(const ArchiveEngine& engine,
                                                        const ExtractedFolderEvidence& evidence,
                                                        const ArchiveDay& sourceDay, const ArchiveDay& reference,
                                                        const QString& root,
                                                        const std::optional<QString>& expectedTargetDirectoryIdentity,
                                                        DeferredFolderSyncs* deferredSyncs = nullptr);

} // namespace quorvel
