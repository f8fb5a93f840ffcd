#pragma once

#include "core/ArchiveEngineResults.h"
#include "core/ManagedDayFolder.h"

#include <variant>

namespace quorvel {

struct ArchiveTargetOwnershipDecision
{
    enum class Kind {
        useManaged,     // the day's managed folder, marker agrees
        repairMarker,   // the day's managed folder without a readable marker: write it, then use it
        registerFolder, // no record; new folder or one marked for this day: use it and record it
        useUnmanaged,   // no record; pre-existing folder without marker: use it without claiming it
        reject,         // do not use it; `message` says why
    };

    Kind kind;
    QString message;
    // The day's record names a folder that is no longer there: a registration replaces the record,
    // any other outcome removes it first.
    bool dropsStaleRecord = false;

    friend bool operator==(const ArchiveTargetOwnershipDecision&, const ArchiveTargetOwnershipDecision&) = default;
};

namespace ArchiveTargetOwnershipPolicy {

// Whether a prepared day folder may be used, given the stored record of that day (if any) and
// whether the folder that record names is gone from its place. A record whose folder is gone is
// treated as no record, as a migration pass would drop it; one with a migration intent still refuses.
[[nodiscard]] ArchiveTargetOwnershipDecision evaluate(const ArchiveFolderPreparationResult& preparation,
                                                      const std::optional<ManagedDayFolder>& existingFolder,
                                                      bool recordedFolderIsGone, const QString& dateIdentifier);

} // namespace ArchiveTargetOwnershipPolicy
} // namespace quorvel
