#pragma once

#include "controller/FilingUndoOutcome.h"
#include "core/FilingReversal.h"
#include "records/FilingUndoEntry.h"

#include <QObject>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class CandidatePipeline;
class ManagedFolderMigration;
struct ControllerContext;

// Taking filings back: one record, or every filing of a batch. Runs through the engine's actor like
// any move, never while a migration runs or a migration intent waits; each item taken back gets its
// own history record, and is kept out of automatic filing by the pipeline.
class FilingUndo : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void(const QString& message)> pauseAfterBlockingFailure;
        std::function<QCoro::Task<std::optional<QString>>()> refreshRecentOperations;
    };

    FilingUndo(ControllerContext& context, CandidatePipeline& pipeline, ManagedFolderMigration& migration, Hooks hooks,
               QObject* parent = nullptr);

    QCoro::Task<FilingUndoOutcome> undo(QUuid recordId, bool dryRun);
    QCoro::Task<FilingUndoOutcome> undoBatch(QUuid batchId, bool dryRun);
    // The latest filing, or every filing of the latest batch, not taken back yet.
    QCoro::Task<FilingUndoOutcome> undoLast(bool wholeBatch, bool dryRun);

    // The texts of the refusals, one per reason.
    [[nodiscard]] static QString refusalMessage(FilingReversal::Outcome outcome, const QString& name);
    [[nodiscard]] static QString recordFailureMessage(const QString& cause)
    {
        return tr("无法保存整理记录，自动整理已暂停：%1").arg(cause);
    }
    [[nodiscard]] static QString movedOnByMigrationMessage(const QString& name)
    {
        return tr("“%1”所在的日期目录已被目录迁移移走，未撤销整理。").arg(name);
    }
    [[nodiscard]] static QString migrationRunningMessage()
    {
        return tr("目录迁移正在进行或尚待完成，暂时不能撤销整理。");
    }
    [[nodiscard]] static QString nothingToUndoMessage() { return tr("没有可以撤销的整理。"); }
    [[nodiscard]] static QString notUndoableMessage() { return tr("这条记录不是一次成功的整理，不能撤销。"); }
    [[nodiscard]] static QString alreadyUndoneMessage() { return tr("这次整理已经撤销过了。"); }
    [[nodiscard]] static QString folderRequiredMessage() { return tr("请先授权“下载”文件夹。"); }

private:
    struct ItemOutcome
    {
        bool restored = false;
        bool blocked = false; // a record could not be saved: stop
        QString line;
    };

    QCoro::Task<FilingUndoOutcome> run(QList<UndoableFiling> filings, bool dryRun);
    QCoro::Task<ItemOutcome> undoOne(UndoableFiling filing, QString root, bool dryRun);
    QCoro::Task<bool> movedOnByMigration(OperationRecord filing);
    QCoro::Task<bool> recordUndo(OperationRecord undoRecord, QUuid filingId);
    QCoro::Task<bool> migrationBlocks();
    [[nodiscard]] std::optional<QString> refusalBeforeStart() const;
    void report(const FilingUndoOutcome& outcome);
    // A real run shows its outcome on the status line; a dry run only answers.
    FilingUndoOutcome reported(FilingUndoOutcome outcome, bool dryRun);

    ControllerContext& m_context;
    CandidatePipeline& m_pipeline;
    ManagedFolderMigration& m_migration;
    Hooks m_hooks;
};

} // namespace quorvel
