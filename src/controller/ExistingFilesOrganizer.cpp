/*
 * Selects the files and recognised extracted folders already in the Downloads folder, then either
 * queues them for filing or returns a dry-run plan. Both entry points check refusal() first and
 * share select(), so run and plan apply the same selection rules; they part ways only in what they
 * do with the result. The work is spread over coroutines, and the object, the folder path or the
 * access may go away at a suspension. A QPointer is therefore tested before members are used
 * again, and select() also compares its own copy of the root with the current one.
 */
#include "controller/ExistingFilesOrganizer.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ExistingFilesMovePlanner.h"
#include "controller/SupportedSourceURL.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"

#include <QPointer>

#include <QCoroFuture>

namespace quorvel {

ExistingFilesOrganizer::ExistingFilesOrganizer(ControllerContext& context, CandidatePipeline& pipeline,
                                               std::function<void(const QString&)> revokeFolderAccess,
                                               std::function<void()> refreshTodayFiles, QObject* parent)
    : QObject(parent), m_context(context), m_pipeline(pipeline), m_revokeFolderAccess(std::move(revokeFolderAccess)),
      m_refreshTodayFiles(std::move(refreshTodayFiles))
{
}

QString ExistingFilesOrganizer::confirmingMessage(ExistingFileOrganizationScope scope, int count)
{
    if (scope == ExistingFileOrganizationScope::topLevel)
        return tr("正在确认 %n 个项目是否已下载或解压完成…", nullptr, count);
    return tr("正在确认 %n 个文件（含下一层文件夹）是否可安全整理…", nullptr, count);
}

QString ExistingFilesOrganizer::nothingToDoMessage(ExistingFileOrganizationScope scope)
{
    if (scope == ExistingFileOrganizationScope::topLevel)
        return tr("没有需要整理的顶层文件或已识别的解压文件夹。");
    return tr("顶层和下一层文件夹中没有需要整理的文件。");
}

// Missing stores are reported before a missing folder, so when both apply the user sees the stores
// message. An empty result means that the run may begin; it says nothing about the state after a
// later suspension.
std::optional<QString> ExistingFilesOrganizer::refusal() const
{
    if (!m_context.hasRecordStores())
        return storesMissingMessage();
    if (!m_context.downloadsPath || !m_context.state.hasFolderAccess())
        return folderRequiredMessage();
    return std::nullopt;
}

// A path that was replaced by another one fails here just as a cleared path does, because the
// optional is compared with the root the work began with.
bool ExistingFilesOrganizer::stillWorkingOn(const QString& root) const
{
    return m_context.downloadsPath == root && m_context.state.hasFolderAccess();
}

QCoro::Task<> ExistingFilesOrganizer::organizeExistingFiles(ExistingFileOrganizationScope scope)
{
    if (const auto refused = refusal()) {
        m_context.state.setStatusMessage(*refused);
        co_return;
    }
    QPointer<ExistingFilesOrganizer> self(this);
    // Asked for explicitly, so the items taken back out of their day folders are filed again too.
    co_await m_pipeline.forgetTakenBackItems();
    if (!self)
        co_return;
    auto selecting = select(scope, *m_context.downloadsPath);
    const Selection selection = co_await std::move(selecting);
    if (!self)
        co_return;
    // An abandoned selection ends without a status message, since the folder it was made for is no
    // longer the one in use. An unreadable root goes further and gives up the folder access, with
    // the scanner's description as the reason.
    switch (selection.outcome) {
    case Selection::Outcome::abandoned:
        co_return;
    case Selection::Outcome::unreadableRoot:
        m_revokeFolderAccess(unreadableFolderPrefix() + selection.failureDescription);
        co_return;
    case Selection::Outcome::selected:
        break;
    }

    int enqueued = 0;
    for (const TopLevelFileSnapshot& item : selection.items) {
        // An earlier run (or the automatic scan) owns it already.
        if (m_pipeline.isPending(item))
            continue;
        // Evidence is looked up by file system identity, not by path. Ordinary files have no entry
        // and are queued with an empty optional.
        const auto evidence = selection.recognition.evidenceByFolderIdentity.constFind(item.identity);
        const std::optional<ExtractedFolderEvidence> extractedFolder =
            evidence == selection.recognition.evidenceByFolderIdentity.constEnd() ? std::nullopt
                                                                                  : std::optional(*evidence);
        // The pipeline may turn an item down, so only accepted ones count. Of five selected items
        // with two pending and one turned down, the message speaks of two.
        if (m_pipeline.enqueuePendingCandidate(item, CandidateOrigin::manualExistingFile, scope, extractedFolder))
            ++enqueued;
    }

    // With nothing queued the run starts no processing pass; it reports that and refreshes today's
    // files instead.
    if (enqueued == 0) {
        m_context.state.setStatusMessage(nothingToDoMessage(scope));
        m_refreshTodayFiles();
        co_return;
    }
    m_context.state.setStatusMessage(confirmingMessage(scope, enqueued));
    // A manual run also works while the state is paused: the pass still starts, but is asked not
    // to discover automatic files.
    auto scanning = m_pipeline.scanAndProcessCandidates(/*discoverAutomaticFiles=*/!m_context.state.isPaused());
    co_await std::move(scanning);
}

QCoro::Task<std::expected<ExistingFilesMovePlan, QString>>
ExistingFilesOrganizer::planExistingFiles(ExistingFileOrganizationScope scope)
{
    if (const auto refused = refusal())
        co_return std::unexpected(*refused);
    // refusal() has just found the path present, so it can be dereferenced. The copy keeps
    // selection and planning on one root across the suspensions below.
    const QString root = *m_context.downloadsPath;
    QPointer<ExistingFilesOrganizer> self(this);
    auto selecting = select(scope, root);
    const Selection selection = co_await std::move(selecting);
    if (!self)
        co_return std::unexpected(folderRequiredMessage());
    switch (selection.outcome) {
    case Selection::Outcome::abandoned:
        co_return std::unexpected(folderRequiredMessage());
    case Selection::Outcome::unreadableRoot:
        // Reported, not acted on: a dry run revokes nothing.
        co_return std::unexpected(unreadableFolderPrefix() + selection.failureDescription);
    case Selection::Outcome::selected:
        break;
    }
    // Items already pending are left out as in a real run, so the plan lists only what this run
    // would add.
    QList<TopLevelFileSnapshot> items;
    for (const TopLevelFileSnapshot& item : selection.items) {
        if (!m_pipeline.isPending(item))
            items.append(item);
    }
    // The selection keeps only identities of top-level folders, whereas the planner needs the full
    // records for the engine's checks.
    auto loading = m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    const QList<ManagedDayFolder> managedFolders = co_await std::move(loading);
    if (!self)
        co_return std::unexpected(folderRequiredMessage());
    // The engine's own checks, on its worker as for a run.
    auto planning =
        m_context.archiveEngine.read([root, now = m_context.clock(), calendar = ControllerContext::calendar(), items,
                                      managedFolders](ArchiveEngine& engine) {
            return ExistingFilesMovePlanner(engine, root, now, calendar, managedFolders).plan(items);
        });
    co_return co_await std::move(planning);
}

// The root is taken by value so that the coroutine owns its copy while suspended. Each early
// return sets an outcome the callers must handle before they look at the items.
QCoro::Task<ExistingFilesOrganizer::Selection> ExistingFilesOrganizer::select(ExistingFileOrganizationScope scope,
                                                                              QString root)
{
    Selection selection;
    QPointer<ExistingFilesOrganizer> self(this);
    auto loadingProtected = protectedTopLevelFolders(root);
    // Loaded before the listing, so that no suspension lies between the check that follows and the
    // scan of the root.
    const QSet<QString> protectedFolders = co_await std::move(loadingProtected);
    if (!self || !stillWorkingOn(root)) {
        selection.outcome = Selection::Outcome::abandoned;
        co_return selection;
    }

    const auto listing = m_context.scanner.snapshotsDirectlyInside(root);
    if (!listing) {
        selection.outcome = Selection::Outcome::unreadableRoot;
        selection.failureDescription = listing.error().description();
        co_return selection;
    }
    auto identifying = m_pipeline.identifyExtractedFolders(*listing, root);
    selection.recognition = co_await std::move(identifying);
    if (!self || !stillWorkingOn(root)) {
        selection.outcome = Selection::Outcome::abandoned;
        co_return selection;
    }

    // The first listing stays the source of top-level candidates, because the recognition was made
    // from it. The second listing below serves only to find folders to enter.
    QList<TopLevelFileSnapshot> candidates = *listing;
    if (scope == ExistingFileOrganizationScope::includingImmediateSubfolders) {
        // Listed afresh: folders may have come or gone while the recogniser worked.
        const auto folders = m_context.scanner.snapshotsDirectlyInside(root);
        if (!folders) {
            selection.outcome = Selection::Outcome::unreadableRoot;
            selection.failureDescription = folders.error().description();
            co_return selection;
        }
        for (const TopLevelFileSnapshot& folder : *folders) {
            if (!mayEnter(folder, protectedFolders, selection.recognition))
                continue;
            // A folder that cannot be listed is skipped: the rest of the run is still worth doing.
            if (const auto children = m_context.scanner.snapshotsDirectlyInside(folder.url))
                candidates.append(*children);
        }
    }

    // The depth limit follows the scope: topLevel gives 1, includingImmediateSubfolders gives 2.
    // An item must pass both tests, wherever it was listed.
    for (const TopLevelFileSnapshot& item : std::as_const(candidates)) {
        if (qualifies(item, selection.recognition) && isSupportedSourceURL(item.url, root, maximumDepth(scope)))
            selection.items.append(item);
    }
    co_return selection;
}

// Touches no member after its suspension, so it needs no QPointer of its own; the caller tests for
// destruction when it resumes.
QCoro::Task<QSet<QString>> ExistingFilesOrganizer::protectedTopLevelFolders(QString root)
{
    auto loading = m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    const QList<ManagedDayFolder> managedFolders = co_await std::move(loading);
    QSet<QString> identities;
    for (const ManagedDayFolder& folder : managedFolders) {
        // Only the first piece matters, since the run enters top-level folders alone: a record for
        // a/b/c protects a. Records that share a first piece collapse into one entry of the set.
        const QStringList pieces = folder.relativePath.split(u'/', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        // A recorded folder that is gone, is no directory or is a symbolic link yields no identity
        // and protects nothing.
        const auto identity = FileSystemIdentity::identifier(PosixPath::appending(root, pieces.constFirst()),
                                                             /*requireDirectory=*/true, /*allowSymbolicLink=*/false);
        if (identity)
            identities.insert(*identity);
    }
    co_return identities;
}

// Decides whether the files inside a top-level folder may be picked one by one. A refused folder
// can still be selected as a whole by qualifies().
bool ExistingFilesOrganizer::mayEnter(const TopLevelFileSnapshot& folder, const QSet<QString>& protectedFolders,
                                      const ExtractionRecognition& recognition) const
{
    if (!folder.isDirectory || folder.isHidden || folder.isSymbolicLink || folder.isPackage ||
        folder.fileName.startsWith(u'.'))
        return false;
    // Entering a day folder would file its contents again, and entering an extraction candidate
    // would pull single files out of a folder that is to be treated as one unit.
    if (protectedFolders.contains(folder.identity) || recognition.candidateFolderIdentities.contains(folder.identity))
        return false;
    // Our own folders, even those the metadata no longer lists.
    if (QuorvelDirectoryOwnershipMarker::dateIdentifier(folder.url))
        return false;
    return !QuorvelDirectoryOwnershipMarker::isManagedContainer(folder.url);
}

bool ExistingFilesOrganizer::qualifies(const TopLevelFileSnapshot& item, const ExtractionRecognition& recognition) const
{
    if (m_context.scanner.policy().isFileCandidate(item))
        return true;
    // Switching the setting off stops recognised folders from being selected, yet does not open
    // them to mayEnter(), which ignores the setting.
    return m_context.state.organizeExtractedFoldersEnabled() &&
           recognition.evidenceByFolderIdentity.contains(item.identity);
}

} // namespace quorvel
