/*
 * Works out whether a day's folder may be used as a target, without creating or marking anything.
 * The inspection routes the day, checks each level of the path and fills in the same result type
 * that a preparation yields. That result, the day's stored record and a check whether the recorded
 * folder is gone then go to the ownership policy. A refusal is reported as text, and no text means
 * that the move may go ahead.
 */
#include "core/ArchiveEngine.h"

#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include <QCoreApplication>

#include <algorithm>

namespace quorvel {

namespace {
using Kind = ArchiveEngineError::Kind;
} // namespace

ArchiveFolderPreparationResult ArchiveEngine::inspectTargetFolder(const ArchiveDay& day, const ArchiveDay& reference,
                                                                  const QString& root) const
{
    const QString standardRoot = PosixPath::standardized(root);
    ArchiveFolderPreparationResult result;
    result.sourceDay = day;
    result.relativeFolderPath = m_router.route(day, reference).relativePath();
    result.folderPath = standardRoot;

    // Until this check passes, folderPath stays at the root, so a rejected route never yields a
    // path outside it.
    const auto dayFolder = safeDescendant(standardRoot, result.relativeFolderPath);
    if (!dayFolder) {
        result.errorMessage = invalidRouteMessage();
        return result;
    }
    result.folderPath = *dayFolder;
    // The day folder and every level above it that exists must be a folder for the chain to be made.
    QString level = standardRoot;
    for (const QString& component : result.relativeFolderPath.split(u'/')) {
        // For "a/b" this tests root/a and then root/a/b. A missing level passes because it can
        // still be created; a file or link in its place stops the inspection.
        level = PosixPath::appending(level, component);
        if (m_operations.fileExists(level) && !m_operations.isDirectory(level)) {
            result.errorMessage = ArchiveEngineError{Kind::destinationIsNotDirectory, level}.description();
            return result;
        }
    }
    if (!m_operations.fileExists(*dayFolder)) {
        // Nothing was created: the flag and the day's own marker describe what a preparation would
        // produce, so the policy reaches the same decision. The identity stays empty because there
        // is no folder yet.
        result.wasCreated = true;
        result.ownershipDateIdentifier = day.encoded();
        result.succeeded = true;
        return result;
    }
    result.directoryIdentity = m_operations.directoryIdentity(*dayFolder);
    if (!result.directoryIdentity) {
        result.errorMessage = ArchiveEngineError{Kind::directoryIdentityUnavailable, *dayFolder}.description();
        return result;
    }
    // A missing marker is no failure here; the policy decides what it means.
    result.ownershipDateIdentifier = QuorvelDirectoryOwnershipMarker::dateIdentifier(*dayFolder);
    result.succeeded = true;
    return result;
}

// Answers true only on evidence. A path that is rejected or an identity that cannot be read gives
// false, which keeps the record in force.
bool ArchiveEngine::isRecordedFolderGone(const ManagedDayFolder& record, const QString& root) const
{
    const auto folder = safeDescendant(PosixPath::standardized(root), record.relativePath);
    if (!folder)
        return false;
    if (!m_operations.fileExists(*folder) || !m_operations.isDirectory(*folder))
        return true;
    // Without a stored identity, a directory at the recorded path cannot be told from a
    // replacement, so it counts as still there.
    if (!record.directoryIdentity)
        return false;
    const auto identity = m_operations.directoryIdentity(*folder);
    return identity && identity != record.directoryIdentity;
}

ArchiveTargetOwnershipDecision ArchiveEngine::decideTargetOwnership(const ArchiveFolderPreparationResult& preparation,
                                                                    const std::optional<ManagedDayFolder>& record,
                                                                    const QString& root) const
{
    // The policy rejects a record with a pending path before it looks at this flag, so the disk
    // check is skipped for it.
    const bool gone = record && !record->pendingRelativePath && isRecordedFolderGone(*record, root);
    return ArchiveTargetOwnershipPolicy::evaluate(preparation, record, gone, preparation.sourceDay.encoded());
}

std::optional<QString> ArchiveEngine::targetRefusal(const ArchiveDay& day, const ArchiveDay& reference,
                                                    const QString& root, const QList<ManagedDayFolder>& records) const
{
    const ArchiveFolderPreparationResult target = inspectTargetFolder(day, reference, root);
    if (!target.succeeded)
        return target.errorMessage.value_or(
            QCoreApplication::translate("ArchiveTargetInspection", "无法准备目标日期目录。"));
    std::optional<ManagedDayFolder> record;
    if (const auto found = std::ranges::find(records, day.encoded(), &ManagedDayFolder::dateIdentifier);
        found != records.end())
        record = *found;
    const ArchiveTargetOwnershipDecision decision = decideTargetOwnership(target, record, root);
    // Only a rejection blocks the move; a marker to repair or a stale record to drop is left for
    // the caller that really prepares the folder.
    if (decision.kind == ArchiveTargetOwnershipDecision::Kind::reject)
        return decision.message;
    return std::nullopt;
}

} // namespace quorvel
