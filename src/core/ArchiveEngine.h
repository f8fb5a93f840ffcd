#pragma once

#include "core/ArchiveEngineError.h"
#include "core/ArchiveEngineResults.h"
#include "core/ArchiveFileOperations.h"
#include "core/ArchiveMigrationCancellationToken.h"
#include "core/ArchiveMoveHold.h"
#include "core/ArchivePathRouter.h"
#include "core/ArchiveTargetOwnershipPolicy.h"
#include "core/ManagedFolderCreator.h"
#include "core/ManagedFolderDescriptor.h"
#include "core/ManagedFolderMigrationResult.h"

#include <QList>

#include <memory>

namespace quorvel {

class DeferredFolderSyncs;

// The only component that creates day folders and moves items into them. Every path under the
// Downloads folder is re-resolved and every identity re-checked right before it is used. Calls are
// synchronous; the controller runs the engine inside an Actor so calls never overlap. Nothing
// here throws: failures come back as results with an error message.
class ArchiveEngine
{
public:
    explicit ArchiveEngine(ArchiveCalendar calendar = ArchiveCalendar::current(),
                           ArchiveFileOperations operations = ArchiveFileOperations::live());

    // Creates (or finds) the day's folder chain and marks what it created.
    [[nodiscard]] ArchiveFolderPreparationResult prepareTargetFolder(const ArchiveDay& day, const ArchiveDay& reference,
                                                                     const QString& root) const;
    // What preparing the day folder would find, changing nothing: the same route, link and type
    // checks. `wasCreated` says the folder would be made (then marked for the day, without identity).
    [[nodiscard]] ArchiveFolderPreparationResult inspectTargetFolder(const ArchiveDay& day, const ArchiveDay& reference,
                                                                     const QString& root) const;
    // Whether the folder a day's record names is gone: nothing, or something other than the recorded
    // folder, at its path. A path that cannot be reached safely, or an identity that cannot be read,
    // proves nothing.
    [[nodiscard]] bool isRecordedFolderGone(const ManagedDayFolder& record, const QString& root) const;
    // Whether a prepared (or inspected) day folder may be used, given the day's stored record.
    [[nodiscard]] ArchiveTargetOwnershipDecision
    decideTargetOwnership(const ArchiveFolderPreparationResult& preparation,
                          const std::optional<ManagedDayFolder>& record, const QString& root) const;
    // Why filing into the day folder of `day` would be refused now, by the same checks and decision
    // as a filing, given the stored records; absent when it would not. Changes nothing.
    [[nodiscard]] std::optional<QString> targetRefusal(const ArchiveDay& day, const ArchiveDay& reference,
                                                       const QString& root,
                                                       const QList<ManagedDayFolder>& records) const;
    // Removes a folder that the preparation created if it is still empty and still the same folder.
    bool discardPreparedTargetFolderIfEmpty(const ArchiveFolderPreparationResult& preparation,
                                            const QString& root) const;
    // Moves a regular file (top level or one folder below) into its day folder under a free name,
    // holding an exclusive advisory lock on it. The day folder is synced before the call returns,
    // unless `deferredSyncs` is given: then it is only noted there, and the move counts as done once
    // the caller has synced the batch.
    [[nodiscard]] ArchiveFileMoveResult moveFile(const QString& source, const ArchiveDay& sourceDay,
                                                 const ArchiveDay& reference, const QString& root,
                                                 const std::optional<QString>& expectedSourceIdentity,
                                                 const std::optional<QString>& expectedTargetDirectoryIdentity,
                                                 DeferredFolderSyncs* deferredSyncs = nullptr) const;
    // With `folderHold` the source is a top-level folder moved whole while the hold is taken.
    [[nodiscard]] ArchiveFileMoveResult moveItem(const QString& source, const ArchiveDay& sourceDay,
                                                 const ArchiveDay& reference, const QString& root,
                                                 const std::optional<QString>& expectedSourceIdentity,
                                                 const std::optional<QString>& expectedTargetDirectoryIdentity,
                                                 const FolderMoveHoldAcquirer* folderHold,
                                                 DeferredFolderSyncs* deferredSyncs = nullptr) const;

    // Moves a managed day folder to its saved intent's target (or where its day routes now when no
    // move is due), merging it item by item into an existing folder of the same day. Refuses to move
    // without a saved intent and whenever the disk no longer matches the recorded identities.
    [[nodiscard]] ManagedFolderMigrationResult
    migrateManagedFolder(const ManagedFolderDescriptor& descriptor, const ArchiveDay& reference, const QString& root,
                         const std::shared_ptr<ArchiveMigrationCancellationToken>& cancellationToken = {}) const;

    // New folders are made under a hidden name starting with this, marked, then renamed into place.
    static inline const QString newFolderPrefix = ManagedFolderCreator::temporaryPrefix;
    // Removes the empty folders with a temporary name that an interrupted creation left in the root
    // and in the managed month and year folders below it; returns how many were removed.
    int removeAbandonedNewFolders(const QString& root) const;

    // The path checks shared by preparation, moves and migration.
    [[nodiscard]] std::optional<QString> safeDescendant(const QString& root, const QString& relativePath) const;
    [[nodiscard]] QStringList missingAncestorContainers(const QString& root, const QString& relativePath) const;
    [[nodiscard]] bool isSafeFileSource(const QString& source, const QString& root, int maximumDepth) const;
    [[nodiscard]] bool containsSymbolicLink(const QString& base, const QStringList& components) const;
    [[nodiscard]] static bool isStrictDescendant(const QString& candidate, const QString& root);

    // Between these two calls (see ArchiveEngineBatch) the authorised root is resolved once for every
    // path check, not once per check: the root is the one path of a move that is not under the
    // Downloads folder. Paths below it are still resolved and checked each time they are used.
    void beginBatch(const QString& root);
    void endBatch();

    [[nodiscard]] const ArchivePathRouter& router() const { return m_router; }
    [[nodiscard]] const ArchiveFileOperations& operations() const { return m_operations; }

    [[nodiscard]] static QString invalidRouteMessage();
    // A successful move whose day folder could not be synced carries this prefix and the reason.
    [[nodiscard]] static QString folderSyncWarningPrefix();
    [[nodiscard]] static QString unsafeSourceMessage();

private:
    // Creates the missing levels of the route below the root; a failure caused by a level that is no
    // longer safe is reported as an unsafe destination.
    // With `markedFor`, new levels are created marked (see ManagedFolderCreator). Returns whether the
    // day folder itself was created.
    [[nodiscard]] std::expected<bool, QString> createDayFolder(const QString& root, const QString& relativePath,
                                                               const QString& dayFolder,
                                                               const std::optional<ArchiveDay>& markedFor) const;
    // The day folder exists, is a directory and still resolves to the same safe place.
    [[nodiscard]] std::expected<void, ArchiveEngineError>
    confirmDayFolder(const QString& root, const QString& relativePath, const QString& dayFolder) const;

    // Whether `candidate`, reached from the root through components none of which is a link, still
    // resolves to a place inside the root.
    [[nodiscard]] bool resolvesInsideRoot(const QString& standardRoot, const QString& candidate) const;

    ArchivePathRouter m_router;
    ArchiveFileOperations m_operations;
    // The root of the current batch: standardised, resolved, and the folder its path led to then.
    struct BatchRoot
    {
        QString standard;
        QString resolved;
        std::optional<std::pair<dev_t, ino_t>> folder;
    };
    std::optional<BatchRoot> m_batchRoot;
};

} // namespace quorvel
