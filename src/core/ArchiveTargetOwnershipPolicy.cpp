/*
 * Decides from the inspected folder and the day's record alone, without touching the disk. A
 * record that still holds must match the folder, and without one the folder's marker decides.
 */
#include "core/ArchiveTargetOwnershipPolicy.h"

#include <QCoreApplication>

namespace quorvel::ArchiveTargetOwnershipPolicy {

using Kind = ArchiveTargetOwnershipDecision::Kind;

namespace {

ArchiveTargetOwnershipDecision evaluateUnrecorded(const ArchiveFolderPreparationResult& preparation,
                                                  const QString& dateIdentifier)
{
    const auto& marker = preparation.ownershipDateIdentifier;
    // Tested before the marker, so a new folder is registered whatever marker it reports.
    if (preparation.wasCreated)
        return {Kind::registerFolder, {}};
    if (!marker)
        return {Kind::useUnmanaged, {}};
    if (*marker == dateIdentifier)
        return {Kind::registerFolder, {}};
    return {Kind::reject,
            QCoreApplication::translate("ArchiveTargetOwnershipPolicy", "目标目录属于另一个日期，已拒绝移动。")};
}

} // namespace

ArchiveTargetOwnershipDecision evaluate(const ArchiveFolderPreparationResult& preparation,
                                        const std::optional<ManagedDayFolder>& existingFolder,
                                        bool recordedFolderIsGone, const QString& dateIdentifier)
{
    if (!existingFolder)
        return evaluateUnrecorded(preparation, dateIdentifier);
    const QString conflict = QCoreApplication::translate("ArchiveTargetOwnershipPolicy",
                                                         "同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。");
    // Must come before the stale record branch, or an unfinished migration could lose its record.
    if (existingFolder->pendingRelativePath)
        return {Kind::reject, conflict};
    if (recordedFolderIsGone) {
        ArchiveTargetOwnershipDecision decision = evaluateUnrecorded(preparation, dateIdentifier);
        // Set on every outcome, including a rejection.
        decision.dropsStaleRecord = true;
        return decision;
    }
    // Path and identity must both match. A day recorded at the top level that is now 15 days old
    // routes to a month folder, so the paths differ and the move is refused until the record
    // changes.
    const bool sameFolder = existingFolder->relativePath == preparation.relativeFolderPath &&
                            existingFolder->directoryIdentity == preparation.directoryIdentity;
    if (!sameFolder)
        return {Kind::reject, conflict};
    const auto& marker = preparation.ownershipDateIdentifier;
    if (!marker)
        return {Kind::repairMarker, {}};
    if (*marker == dateIdentifier)
        return {Kind::useManaged, {}};
    return {Kind::reject, QCoreApplication::translate("ArchiveTargetOwnershipPolicy",
                                                      "目标日期目录的所有权标记与受管理记录不一致。")};
}

} // namespace quorvel::ArchiveTargetOwnershipPolicy
