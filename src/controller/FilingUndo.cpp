/*
 * Puts filed items back where they came from, using the history records of earlier filings. The
 * three public calls load records from the history store and pass the usable ones to `run`, which
 * waits out nothing: a pending migration ends it with a refusal. `run` then takes the filings one
 * at a time through `undoOne`, which checks, remembers, moves and records, in that order. A record
 * that cannot be saved ends the loop. These are coroutines on an object that may be destroyed
 * while they wait, hence the `QPointer` tests after a `co_await`. A dry run goes the same way but
 * stops before anything is saved or moved.
 */
#include "controller/FilingUndo.h"

#include <QCoreApplication>

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ManagedFolderMigration.h"
#include "platform/PosixPath.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace quorvel {

namespace {

using Outcome = FilingReversal::Outcome;

// Turns the filing round: its destination is where the item is now, its source is where it has to
// go. For a source of "/home/u/Downloads/a.pdf" the request carries the folder "/home/u/Downloads"
// and the name "a.pdf" separately, so that the name can change on a collision while the folder
// stays.
FilingReversal::Request requestOf(const UndoableFiling& filing)
{
    const QString source = PosixPath::standardized(filing.record.sourcePath);
    return FilingReversal::Request{filing.record.destinationPath, filing.entry.itemIdentity, QFileInfo(source).path(),
                                   PosixPath::lastComponent(source), filing.entry.isFolder};
}

// Undo records and migrations are history records too, but not of kind `fileMove`, so an undo
// cannot itself be undone here.
bool isUndoable(const UndoableFiling& filing)
{
    return filing.record.succeeded && filing.record.operationKind == HistoryOperationKind::fileMove && !filing.undoneBy;
}

// `translate` fills in %n from its last argument, and `arg` fills in %1 afterwards. With 2
// restored and 1 refused, a real run says 2 were undone and 1 could not be; a dry run with the
// same counts says 2 can be undone and 1 cannot.
QString summary(int restored, int refused, bool dryRun)
{
    if (dryRun) {
        if (refused == 0)
            return QCoreApplication::translate("quorvel::FilingUndo", "可以撤销 %n 项整理。", nullptr, restored);
        return QCoreApplication::translate("quorvel::FilingUndo", "可以撤销 %n 项整理，%1 项不能撤销。", nullptr,
                                           restored)
            .arg(refused);
    }
    if (restored == 0)
        return QCoreApplication::translate("quorvel::FilingUndo", "未撤销任何整理：%n 项不能撤销。", nullptr, refused);
    if (refused == 0)
        return QCoreApplication::translate("quorvel::FilingUndo", "已撤销 %n 项整理。", nullptr, restored);
    return QCoreApplication::translate("quorvel::FilingUndo", "已撤销 %n 项整理，%1 项未能撤销。", nullptr, restored)
        .arg(refused);
}

// The counts stay 0 and `lines` stays empty, because no single item was looked at.
FilingUndoOutcome unavailable(const QString& message)
{
    FilingUndoOutcome outcome;
    outcome.status = FilingUndoOutcome::Status::unavailable;
    outcome.message = message;
    return outcome;
}

} // namespace

// The context, pipeline and migration are held by reference and must outlive this object. Either
// hook may be empty; `recordUndo` tests them before calling.
FilingUndo::FilingUndo(ControllerContext& context, CandidatePipeline& pipeline, ManagedFolderMigration& migration,
                       Hooks hooks, QObject* parent)
    : QObject(parent), m_context(context), m_pipeline(pipeline), m_migration(migration), m_hooks(std::move(hooks))
{
}

QString FilingUndo::refusalMessage(Outcome outcome, const QString& name)
{
    switch (outcome) {
    case Outcome::itemGone:
        return tr("“%1”已不在整理后的位置，未撤销整理。").arg(name);
    case Outcome::identityChanged:
        return tr("“%1”已不是当初整理的那一项（已被替换），未撤销整理。").arg(name);
    case Outcome::originalFolderGone:
        return tr("“%1”原来所在的文件夹已不存在，未撤销整理。").arg(name);
    case Outcome::originalFolderIsLink:
        return tr("“%1”原来所在的文件夹已变成链接，未撤销整理。").arg(name);
    // These outcomes have no text of their own and share the general one below. They are listed
    // instead of covered by a default, so a compiler can warn when a new outcome is added without
    // a decision here.
    case Outcome::restored:
    case Outcome::wouldRestore:
    case Outcome::failed:
        break;
    }
    return tr("“%1”未能放回原处，未撤销整理。").arg(name);
}

// Looks only at what can be answered without waiting. A migration needs a read from the metadata
// store and is checked later, in `run`.
std::optional<QString> FilingUndo::refusalBeforeStart() const
{
    if (!m_context.historyStore)
        return tr("本地记录存储不可用，未撤销整理。");
    if (!m_context.downloadsPath || !m_context.state.hasFolderAccess())
        return folderRequiredMessage();
    return std::nullopt;
}

void FilingUndo::report(const FilingUndoOutcome& outcome)
{
    m_context.state.setStatusMessage(outcome.message);
}

FilingUndoOutcome FilingUndo::reported(FilingUndoOutcome outcome, bool dryRun)
{
    if (!dryRun)
        report(outcome);
    return outcome;
}

QCoro::Task<FilingUndoOutcome> FilingUndo::undo(QUuid recordId, bool dryRun)
{
    QPointer<FilingUndo> self(this);
    if (const auto refused = refusalBeforeStart())
        co_return reported(unavailable(*refused), dryRun);
    auto reading =
        m_context.historyStore->read([recordId](HistoryStore& store) { return store.undoableFiling(recordId); });
    const auto found = co_await reading;
    // The object went away during the read, so neither the context nor the status line may be
    // touched. The default outcome has status `unavailable` and no message.
    if (!self)
        co_return FilingUndoOutcome{};
    if (!found)
        co_return reported(unavailable(found.error().description()), dryRun);
    if (!*found)
        co_return reported(unavailable(notUndoableMessage()), dryRun);
    // Must come before `isUndoable`, which also rejects filings already taken back; the other way
    // round the user would get the less exact text of `notUndoableMessage`.
    if ((*found)->undoneBy)
        co_return reported(unavailable(alreadyUndoneMessage()), dryRun);
    if (!isUndoable(**found))
        co_return reported(unavailable(notUndoableMessage()), dryRun);
    QList<UndoableFiling> filings;
    filings.append(**found);
    co_return co_await run(std::move(filings), dryRun);
}

QCoro::Task<FilingUndoOutcome> FilingUndo::undoBatch(QUuid batchId, bool dryRun)
{
    QPointer<FilingUndo> self(this);
    if (const auto refused = refusalBeforeStart())
        co_return reported(unavailable(*refused), dryRun);
    auto reading =
        m_context.historyStore->read([batchId](HistoryStore& store) { return store.undoableBatch(batchId); });
    auto found = co_await reading;
    if (!self)
        co_return FilingUndoOutcome{};
    if (!found)
        co_return reported(unavailable(found.error().description()), dryRun);
    // Filings taken back earlier, failed ones and other kinds drop out without being counted as
    // refused. Of a batch of 4 with 1 already undone, `run` gets 3.
    found->removeIf([](const UndoableFiling& filing) { return !isUndoable(filing); });
    if (found->isEmpty())
        co_return reported(unavailable(nothingToUndoMessage()), dryRun);
    co_return co_await run(*found, dryRun);
}

QCoro::Task<FilingUndoOutcome> FilingUndo::undoLast(bool wholeBatch, bool dryRun)
{
    QPointer<FilingUndo> self(this);
    if (const auto refused = refusalBeforeStart())
        co_return reported(unavailable(*refused), dryRun);
    auto reading = m_context.historyStore->read([](HistoryStore& store) { return store.lastUndoableFiling(); });
    const auto found = co_await reading;
    if (!self)
        co_return FilingUndoOutcome{};
    if (!found)
        co_return reported(unavailable(found.error().description()), dryRun);
    if (!*found)
        co_return reported(unavailable(nothingToUndoMessage()), dryRun);
    // The latest filing serves only to name its batch. `undoBatch` then reads the whole batch
    // again and applies its own filter.
    if (wholeBatch)
        co_return co_await undoBatch((*found)->entry.batchId, dryRun);
    QList<UndoableFiling> filings;
    filings.append(**found);
    co_return co_await run(std::move(filings), dryRun);
}

// True while a migration runs, and also when a managed folder still has a pending path saved,
// which means a migration was begun but not completed. Without a metadata store only the running
// flag can tell. The flag is read again after loading, since a migration may have started during
// the wait.
QCoro::Task<bool> FilingUndo::migrationBlocks()
{
    if (m_migration.isMigrationInProgress())
        co_return true;
    if (!m_context.metadataStore)
        co_return false;
    auto loading = m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    const QList<ManagedDayFolder> folders = co_await loading;
    co_return m_migration.isMigrationInProgress() || std::ranges::any_of(folders, [](const ManagedDayFolder& folder) {
        return folder.pendingRelativePath.has_value();
    });
}

// Expects at least one filing; the callers see to that.
QCoro::Task<FilingUndoOutcome> FilingUndo::run(QList<UndoableFiling> filings, bool dryRun)
{
    QPointer<FilingUndo> self(this);
    const bool blocked = co_await migrationBlocks();
    if (!self)
        co_return unavailable(QString());
    if (blocked) {
        const FilingUndoOutcome outcome = unavailable(migrationRunningMessage());
        if (!dryRun)
            report(outcome);
        co_return outcome;
    }
    // Asked a second time because access may have been lost during the wait above. The dereference
    // of `downloadsPath` below relies on it.
    if (const auto refused = refusalBeforeStart())
        co_return reported(unavailable(*refused), dryRun);
    const QString root = *m_context.downloadsPath;

    FilingUndoOutcome outcome;
    for (const UndoableFiling& filing : std::as_const(filings)) {
        const ItemOutcome item = co_await undoOne(filing, root, dryRun);
        if (!self)
            co_return unavailable(QString());
        outcome.lines.append(item.line);
        if (item.restored)
            ++outcome.restored;
        else
            ++outcome.refusedItems;
        // Filings after this one are not tried and appear in neither the counts nor the lines: if
        // the third of 5 blocks, the outcome covers 3.
        if (item.blocked)
            break;
    }
    // 3 restored and 0 refused give `done`, 0 and 3 give `refused`, 2 and 1 give `partly`.
    outcome.status = outcome.refusedItems == 0 ? FilingUndoOutcome::Status::done
                     : outcome.restored == 0   ? FilingUndoOutcome::Status::refused
                                               : FilingUndoOutcome::Status::partly;
    // A single item is told by its own line, which names it and the reason; counts are used only
    // for several.
    outcome.message = outcome.lines.size() == 1 ? outcome.lines.constFirst()
                                                : summary(outcome.restored, outcome.refusedItems, dryRun);
    if (!dryRun)
        report(outcome);
    co_return outcome;
}

// Explains a missing item: true when a migration since the filing moved the item itself or a
// folder above it. A failed read gives false, and the caller falls back to the plain text for a
// missing item.
QCoro::Task<bool> FilingUndo::movedOnByMigration(OperationRecord filing)
{
    auto reading = m_context.historyStore->read(
        [since = filing.performedAt](HistoryStore& store) { return store.migrationsSince(since); });
    const auto migrations = co_await reading;
    if (!migrations)
        co_return false;
    const QString destination = PosixPath::standardized(filing.destinationPath);
    co_return std::ranges::any_of(*migrations, [&](const OperationRecord& migration) {
        const QString moved = PosixPath::standardized(migration.sourcePath);
        // The added slash keeps whole components apart: a moved "/d/05-1" covers "/d/05-1/a.pdf"
        // but not "/d/05-10/a.pdf".
        return destination == moved || destination.startsWith(moved + u'/');
    });
}

// False tells the caller to stop the run. That covers a failed write, a failed refresh of the
// recent operations after a good write, and this object's destruction; the first two also pause
// automatic filing through the hook.
QCoro::Task<bool> FilingUndo::recordUndo(OperationRecord undoRecord, QUuid filingId)
{
    QPointer<FilingUndo> self(this);
    auto writing = m_context.historyStore->write(
        [undoRecord, filingId](HistoryStore& store) { return store.recordUndo(undoRecord, filingId); });
    const auto written = co_await writing;
    if (!self)
        co_return false;
    if (!written) {
        if (m_hooks.pauseAfterBlockingFailure)
            m_hooks.pauseAfterBlockingFailure(recordFailureMessage(written.error().description()));
        co_return false;
    }
    if (m_hooks.refreshRecentOperations) {
        auto refreshing = m_hooks.refreshRecentOperations();
        const std::optional<QString> failure = co_await refreshing;
        if (!self)
            co_return false;
        if (failure) {
            if (m_hooks.pauseAfterBlockingFailure)
                m_hooks.pauseAfterBlockingFailure(recordFailureMessage(*failure));
            co_return false;
        }
    }
    co_return true;
}

// The filing and root are taken by value so that they live in the coroutine's frame across its
// waits.
QCoro::Task<FilingUndo::ItemOutcome> FilingUndo::undoOne(UndoableFiling filing, QString root, bool dryRun)
{
    QPointer<FilingUndo> self(this);
    const FilingReversal::Request request = requestOf(filing);
    const QString name = request.originalName;
    ItemOutcome item;

    // Checked first without moving anything: a refusal needs no entry in the taken-back list.
    auto checking = m_context.archiveEngine.read([request, root](ArchiveEngine& engine) {
        return FilingReversal(engine).reverse(request, root, /*dryRun=*/true);
    });
    FilingReversal::Result result = co_await checking;
    if (!self)
        co_return item;

    // Ends the item as not restored. A real run also saves a failed undo record with the line as
    // its error, its paths swapped against the filing's because the undo goes the other way. The
    // closure refers to locals of this coroutine, so it has to be awaited here and not kept.
    const auto refuse = [&](const QString& line) -> QCoro::Task<ItemOutcome> {
        ItemOutcome refused;
        refused.line = line;
        if (dryRun)
            co_return refused;
        OperationRecord record(QUuid::createUuid(), name, filing.record.destinationPath, filing.record.sourcePath,
                               m_context.clock(), false, line, filing.record.fileCategory, filing.record.trigger,
                               HistoryOperationKind::undoFiling);
        refused.blocked = !co_await recordUndo(record, filing.record.id);
        co_return refused;
    };

    if (result.outcome != Outcome::wouldRestore) {
        // The history is read only for a missing item, as a migration would be no explanation for
        // the other outcomes.
        if (result.outcome == Outcome::itemGone && co_await movedOnByMigration(filing.record)) {
            if (!self)
                co_return item;
            co_return co_await refuse(movedOnByMigrationMessage(name));
        }
        if (!self)
            co_return item;
        co_return co_await refuse(refusalMessage(result.outcome, name));
    }
    const QString restoredName = PosixPath::lastComponent(result.restoredPath);
    if (dryRun) {
        item.restored = true;
        const QString folder = QFileInfo(result.restoredPath).path();
        // All values go into one `arg` call, so a file name that itself contains "%2" is not
        // filled in again.
        item.line = result.tookCollisionName
                        ? tr("“%1”将以“%2”放回“%3”（原名称已被占用）。").arg(name, restoredName, folder)
                        : tr("“%1”将放回“%2”。").arg(name, folder);
        co_return item;
    }

    // Remembered before the move back, so no scan can take it for a new download meanwhile.
    const auto snapshot = m_context.scanner.snapshot(request.currentPath);
    // Other programs can replace the item after the check above, and the pipeline must not
    // remember a stranger. An item that can no longer be read gets the same refusal.
    if (!snapshot || snapshot->identity != request.itemIdentity)
        co_return co_await refuse(refusalMessage(Outcome::identityChanged, name));
    const bool remembered = co_await m_pipeline.rememberTakenBack(*snapshot);
    if (!self)
        co_return item;
    // Nothing has moved yet. Without the saved entry the item could be filed again once back, so
    // the whole run stops here.
    if (!remembered) {
        item.blocked = true;
        item.line = tr("“%1”未撤销整理：无法保存撤销信息。").arg(name);
        co_return item;
    }
    // Saving the entry took a wait, in which a migration may have started or the folder changed.
    // An empty `downloadsPath` also differs from `root`. The item is not marked as blocked, so the
    // run goes on to the next filing.
    if (m_migration.isMigrationInProgress() || m_context.downloadsPath != root || !m_context.state.hasFolderAccess()) {
        item.line = migrationRunningMessage();
        co_return item;
    }

    auto moving = m_context.archiveEngine.write([request, root](ArchiveEngine& engine) {
        return FilingReversal(engine).reverse(request, root, /*dryRun=*/false);
    });
    result = co_await moving;
    if (!self)
        co_return item;
    if (result.outcome != Outcome::restored) {
        const QString line = result.outcome == Outcome::failed
                                 ? tr("“%1”未能放回原处：%2").arg(name, result.errorMessage.value_or(tr("未知错误")))
                                 : refusalMessage(result.outcome, name);
        co_return co_await refuse(line);
    }

    // Moving a folder may touch its times: the list keeps the item as it is now, back in place.
    if (const auto restored = m_context.scanner.snapshot(result.restoredPath);
        restored && restored->identity == request.itemIdentity && !m_pipeline.isTakenBack(*restored)) {
        co_await m_pipeline.rememberTakenBack(*restored);
        if (!self)
            co_return item;
    }
    const QString finalName = PosixPath::lastComponent(result.restoredPath);
    OperationRecord record(QUuid::createUuid(), finalName, filing.record.destinationPath, result.restoredPath,
                           m_context.clock(), true, result.errorMessage, filing.record.fileCategory,
                           filing.record.trigger, HistoryOperationKind::undoFiling);
    // Set before the record is saved: the item is back in any case and counts as restored, even
    // when a failed save then stops the run.
    item.restored = true;
    item.line = result.tookCollisionName ? tr("已撤销整理：原名称“%1”已被占用，已以“%2”放回原处。").arg(name, finalName)
                                         : tr("已撤销整理：“%1”已放回原处。").arg(name);
    item.blocked = !co_await recordUndo(record, filing.record.id);
    co_return item;
}

} // namespace quorvel
