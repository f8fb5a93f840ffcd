#pragma once

#include "core/ArchiveDay.h"
#include "core/ArchiveMigrationCancellationToken.h"
#include "core/ManagedDayFolder.h"
#include "core/ManagedFolderMigrationResult.h"
#include "records/OperationRecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

struct ControllerContext;

// What a pass needs from the other concerns and the facade.
struct ManagedFolderMigrationHooks
{
    // Pauses, stores the pause and blocks resuming until a restart; cancels the running pass.
    std::function<void(const QString& message)> pauseAfterBlockingFailure;
    // Reloads the recent history after the pass wrote records; the error's text on failure.
    std::function<QCoro::Task<std::optional<QString>>()> refreshRecentOperations;
    std::function<void()> refreshTodayFilesNow;
    // Errors are ignored by the caller.
    std::function<QCoro::Task<>(int succeededCount, int failedCount)> sendBatchNotification;
};

// Day folders that age into month and year folders. A pass adopts folders of earlier versions,
// registers marked folders nobody recorded, brings stored identities up to date, saves each
// folder's migration intent before the engine moves anything, and rewrites the record from the
// engine's result. Anything doubtful stops the pass through the blocking pause, so a user's
// folder is never moved on doubtful evidence.
class ManagedFolderMigration : public QObject
{
    Q_OBJECT

public:
    ManagedFolderMigration(ControllerContext& context, ManagedFolderMigrationHooks hooks, QObject* parent = nullptr);
    ~ManagedFolderMigration() override;

    // One pass; returns when it is over. Does nothing while a pass runs, while paused, without a
    // folder or without the record stores.
    QCoro::Task<> migrateManagedFolders();
    // Removes the hidden folders an interrupted creation left behind (they are never marked when the
    // process ended first). Runs also while paused: a blocked pass would otherwise leave them for good.
    QCoro::Task<> removeAbandonedNewFolders();
    // Pausing, a blocking failure and stopping stop a running move through this.
    void cancelRunningMigration();
    [[nodiscard]] bool isMigrationInProgress() const { return m_migrationInProgress; }

    // The folder a record's relative path names below the root, standardised; absent when the
    // path is not a valid relative path.
    [[nodiscard]] static std::optional<QString> managedFolderPath(const QString& relativePath, const QString& root);

Q_SIGNALS:
    // A pass ended (also one that ended early); a follow-up pass may already be scheduled.
    void passFinished();

private:
    struct Pass;
    enum class FolderOutcome { next, endPass };

    QCoro::Task<> runPass(Pass& pass);
    QCoro::Task<bool> adoptEarlierFolders(Pass& pass, const QList<OperationRecord>& operations);
    QCoro::Task<bool> registerUnrecordedFolders(Pass& pass);
    QCoro::Task<FolderOutcome> migrateFolder(Pass& pass, ManagedDayFolder folder);
    QCoro::Task<FolderOutcome> applyResult(Pass& pass, ManagedDayFolder folder,
                                           const ManagedFolderMigrationResult& result);
    QCoro::Task<> finishPass(Pass& pass);
    void releasePass(Pass& pass);

    // Saves the record; on failure pauses with `failurePrefix` + the error's text. True when saved.
    QCoro::Task<bool> saveFolder(const ManagedDayFolder& folder, const QString& failurePrefix);
    void pause(const QString& message);
    [[nodiscard]] bool isPaused() const;
    [[nodiscard]] OperationRecord migrationRecord(const ManagedFolderMigrationResult& result, bool succeeded,
                                                  const std::optional<QString>& errorMessage) const;

    ControllerContext& m_context;
    ManagedFolderMigrationHooks m_hooks;
    bool m_migrationInProgress = false;
    std::shared_ptr<ArchiveMigrationCancellationToken> m_migrationCancellationToken;
};

} // namespace quorvel
