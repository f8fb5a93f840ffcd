#include "core/ArchiveTargetOwnershipPolicy.h"

namespace quorvel::ArchiveTargetOwnershipPolicy {

using Kind = ArchiveTargetOwnershipDecision::Kind;

ArchiveTargetOwnershipDecision evaluate(const ArchiveFolderPreparationResult& preparation,
                                        const std::optional<ManagedDayFolder>& existingFolder,
                                        const QString& dateIdentifier)
{
    const auto& marker = preparation.ownershipDateIdentifier;
    if (existingFolder) {
        const bool sameFolder = existingFolder->relativePath == preparation.relativeFolderPath &&
                                existingFolder->directoryIdentity == preparation.directoryIdentity &&
                                !existingFolder->pendingRelativePath;
        if (!sameFolder)
            return {Kind::reject, QStringLiteral("同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。")};
        if (!marker)
            return {Kind::repairMarker, {}};
        if (*marker == dateIdentifier)
            return {Kind::useManaged, {}};
        return {Kind::reject, QStringLiteral("目标日期目录的所有权标记与受管理记录不一致。")};
    }
    if (preparation.wasCreated)
        return {Kind::registerFolder, {}};
    if (!marker)
        return {Kind::useUnmanaged, {}};
    if (*marker == dateIdentifier)
        return {Kind::registerFolder, {}};
    return {Kind::reject, QStringLiteral("目标目录属于另一个日期，已拒绝移动。")};
}

} // namespace quorvel::ArchiveTargetOwnershipPolicy
