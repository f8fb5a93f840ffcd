/*
 * Works out the fate of one path through an ordered chain of tests in which the first match gives
 * the answer. explain() normalises the path, settles what does not depend on the kind of item,
 * then hands over to explainMissing, explainFolder or explainFile. The order carries meaning: a
 * later verdict is true only because the earlier tests did not match, so moving a test changes
 * answers. The steps are coroutines that wait for stores and the archive engine, which is why the
 * helpers take their arguments by value: a reference could dangle across a suspension.
 */
#include "controller/ItemExplainer.h"

#include "controller/AutomaticOrganizationPolicy.h"
#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "core/ArchivePathRouter.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include "records/HistoryFilter.h"
#include "records/OperationRecord.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QCoroFuture>

namespace quorvel {

namespace {

using Verdict = ItemExplanation::Verdict;

ItemExplanation explained(const QString& path, Verdict verdict, QString reason,
                          std::optional<QString> filedTo = std::nullopt)
{
    return ItemExplanation{path, verdict, std::move(reason), std::move(filedTo)};
}

} // namespace

ItemExplainer::ItemExplainer(ControllerContext& context, CandidatePipeline& pipeline)
    : m_context(context), m_pipeline(pipeline)
{
}

QCoro::Task<ItemExplanation> ItemExplainer::explain(QString path)
{
    // The comparisons with the root, the pending reports and the history records are textual, so
    // this path and the paths from reports and records are brought to the same standard form.
    path = PosixPath::standardized(path);
    if (!m_context.downloadsPath || !m_context.state.hasFolderAccess())
        co_return explained(path, Verdict::noFolder,
                            QCoreApplication::translate("ItemExplainer", "no Downloads folder is authorised"));
    const QString root = *m_context.downloadsPath;
    // Exactly one component below the root means top level: under /home/u/Downloads, "a.zip" gives
    // one and "sub/a.zip" gives two. The root itself is turned away as well, since nothing lies
    // between it and the path.
    const auto below = PosixPath::componentsBelow(path, root);
    if (!below || below->size() != 1) {
        co_return explained(
            path, Verdict::notAtTopLevel,
            QCoreApplication::translate("ItemExplainer",
                                        "not directly inside the Downloads folder %1: only items of its top level "
                                        "are filed automatically, and a deep manual run also files the files "
                                        "directly inside its ordinary folders")
                .arg(root));
    }

    // A path without a snapshot goes to the history search. This comes before the pending set, so
    // an item that has gone is not reported as still waiting.
    const auto snapshot = m_context.scanner.snapshot(path);
    if (!snapshot) {
        auto missing = explainMissing(path);
        co_return co_await std::move(missing);
    }

    // An item the pipeline already holds gets the pipeline's own waiting reason, ahead of the
    // general rules below, because that reason is more specific than anything they could derive.
    for (const PendingItemReport& report : m_pipeline.pendingItemReports()) {
        if (PosixPath::standardized(report.path) == path)
            co_return explained(path, Verdict::pending, QStringLiteral("pending: ") + report.waitingReason);
    }
    // Tested before the directory branch, so a link is answered as a link whatever it points to.
    if (snapshot->isSymbolicLink)
        co_return explained(path, Verdict::notEligible,
                            QCoreApplication::translate("ItemExplainer", "a symbolic link: links are never filed"));
    if (snapshot->isHidden || snapshot->fileName.startsWith(u'.'))
        co_return explained(path, Verdict::notEligible,
                            QCoreApplication::translate(
                                "ItemExplainer", "hidden (its name starts with \".\"): hidden items are never filed"));
    if (snapshot->isDirectory) {
        auto folder = explainFolder(*snapshot, root);
        co_return co_await std::move(folder);
    }
    auto file = explainFile(*snapshot);
    co_return co_await std::move(file);
}

// Goes from obstacles in the file itself, through baseline and day, to the state of the target
// folder and the pause switch. A file that fails several tests is reported with the earliest one:
// a refused target is named even while filing is paused.
QCoro::Task<ItemExplanation> ItemExplainer::explainFile(TopLevelFileSnapshot file)
{
    const QString path = PosixPath::standardized(file.url);
    if (!file.isRegularFile)
        co_return explained(
            path, Verdict::notEligible,
            QCoreApplication::translate("ItemExplainer",
                                        "not a regular file (a device, socket or pipe): only files and extracted "
                                        "folders are filed"));
    // Only the file name is lowered, so a match relies on the policy giving its suffixes in lower
    // case. With a suffix ".part", both "film.part" and "Film.PART" match.
    const QString lowered = file.fileName.toLower();
    for (const QString& suffix : m_context.scanner.policy().temporarySuffixes()) {
        if (lowered.endsWith(suffix))
            co_return explained(
                path, Verdict::notEligible,
                QCoreApplication::translate("ItemExplainer",
                                            "its name ends in the temporary download suffix \"%1\": a download in "
                                            "progress is filed once it is renamed to its final name")
                    .arg(suffix));
    }

    const bool delayed = m_context.state.delayedOrganizationEnabled();
    const bool isBaseline = m_pipeline.baseline().contains(file);
    // Being in the baseline settles the matter only with delayed mode off. With it on, the flag is
    // passed to the day policy below, which decides whether the file has a day.
    if (isBaseline && !delayed)
        co_return explained(
            path, Verdict::baseline,
            QCoreApplication::translate("ItemExplainer",
                                        "baseline: it was already in the folder when Quorvel began watching it, so "
                                        "only a manual run ('quorvel organize') files it, under its own date"));
    const auto day = AutomaticOrganizationPolicy(delayed, ControllerContext::calendar())
                         .sourceDay(file, isBaseline, m_context.clock());
    if (!day)
        co_return explained(
            path, Verdict::noDayYet,
            QCoreApplication::translate("ItemExplainer",
                                        "no day yet: in delayed mode today's downloads stay where they are and are "
                                        "filed on a later day"));
    const QString folder = ArchivePathRouter::dayFolderName(*day);
    auto checking = targetRefusal(*day);
    // Both texts go into a single arg() call, which fills the places in one pass; chained calls
    // would treat a "%1" inside the folder name or the refusal as another place to fill.
    if (const std::optional<QString> refusal = co_await std::move(checking))
        co_return explained(
            path, Verdict::targetRefused,
            QCoreApplication::translate("ItemExplainer",
                                        "a new download, but filing it into \"%1\" would be refused now: %2 It "
                                        "stays where it is and is tried again later")
                .arg(folder, *refusal));
    if (m_context.state.isPaused())
        co_return explained(
            path, Verdict::paused,
            QCoreApplication::translate("ItemExplainer",
                                        "automatic organisation is paused; once resumed it is filed into \"%1\"")
                .arg(folder));
    co_return explained(
        path, Verdict::willBeFiled,
        QCoreApplication::translate("ItemExplainer",
                                    "a new download: filed into \"%1\" once it has stayed unchanged for 2 s and no "
                                    "other process holds it")
            .arg(folder));
}

// The system's own folders are recognised before the extracted-folder setting is looked at, so
// they are reported as such whether the setting is on or off.
QCoro::Task<ItemExplanation> ItemExplainer::explainFolder(TopLevelFileSnapshot folder, QString root)
{
    const QString path = PosixPath::standardized(folder.url);
    if (const auto day = QuorvelDirectoryOwnershipMarker::dateIdentifier(folder.url))
        co_return explained(
            path, Verdict::ownFolder,
            QCoreApplication::translate("ItemExplainer", "Quorvel's own day folder for %1: never filed, never entered")
                .arg(*day));
    if (QuorvelDirectoryOwnershipMarker::isManagedContainer(folder.url))
        co_return explained(path, Verdict::ownFolder,
                            QCoreApplication::translate(
                                "ItemExplainer", "Quorvel's own month or year folder: never filed, never entered"));
    if (!m_context.state.organizeExtractedFoldersEnabled())
        co_return explained(
            path, Verdict::extractedFoldersOff,
            QCoreApplication::translate("ItemExplainer",
                                        "a folder, and extracted-folder handling is off: folders are never filed; "
                                        "a deep manual run files the files directly inside it"));

    const auto listing = m_context.scanner.snapshotsDirectlyInside(root);
    // This case shares its verdict with folders no archive accounts for; the error description in
    // the reason tells the two apart.
    if (!listing)
        co_return explained(path, Verdict::ordinaryFolder,
                            QCoreApplication::translate("ItemExplainer", "the Downloads folder cannot be listed: ") +
                                listing.error().description());
    // Recognition is given the whole top-level listing rather than this folder alone, and its
    // results are keyed by file identity, so the lookups below use the identity from the snapshot
    // and not the path.
    auto identifying = m_pipeline.identifyExtractedFolders(*listing, root);
    const ExtractionRecognition recognition = co_await std::move(identifying);
    // Proof is looked up before mere candidacy, so a folder found in both sets is reported as
    // proven.
    if (const auto evidence = recognition.evidenceByFolderIdentity.constFind(folder.identity);
        evidence != recognition.evidenceByFolderIdentity.constEnd()) {
        co_return explained(path, Verdict::extractedFolderProven,
                            QCoreApplication::translate(
                                "ItemExplainer", "an extracted folder, proven to be exactly the content of the archive "
                                                 "\"%1\": filed whole once its tree has stayed unchanged for 10 s")
                                .arg(evidence->archiveURL));
    }
    if (recognition.candidateFolderIdentities.contains(folder.identity))
        co_return explained(path, Verdict::extractedFolderUnproven,
                            QCoreApplication::translate(
                                "ItemExplainer", "related to an archive by its name but not proven to be exactly its "
                                                 "content: left alone, and a deep manual run does not enter it"));
    co_return explained(
        path, Verdict::ordinaryFolder,
        QCoreApplication::translate("ItemExplainer",
                                    "an ordinary folder that no archive accounts for: never filed; a deep manual "
                                    "run files the files directly inside it"));
}

// Looks for a trace of a vanished item in two places: first the history, which can also tell when
// it was filed, then today's folder. A missing store, a failed read or no matching record leads on
// to the second place.
QCoro::Task<ItemExplanation> ItemExplainer::explainMissing(QString path)
{
    const QString name = PosixPath::lastComponent(path);
    if (m_context.historyStore) {
        HistoryFilter filter;
        filter.searchText = name;
        // The search text only narrows the records by name; the loop then insists on success and
        // on the same full source path, so a namesake from another folder is passed over. Just the
        // first page, at most 500 records, is examined.
        auto loading = m_context.historyStore->read(
            [filter](HistoryStore& store) { return store.pageRecords(filter, std::nullopt, 500); });
        const auto page = co_await std::move(loading);
        if (page) {
            // Newest first: the latest filing of something that stood at this path.
            for (const OperationRecord& record : page->records) {
                if (record.succeeded && PosixPath::standardized(record.sourcePath) == path)
                    co_return explained(path, Verdict::missing,
                                        QCoreApplication::translate("ItemExplainer", "no longer there: filed on %1")
                                            .arg(record.performedAt.toString(Qt::ISODate)),
                                        record.destinationPath);
            }
        }
    }
    const ArchiveDay today = ArchiveDay::fromDate(m_context.clock(), ControllerContext::calendar());
    // Today serves both as the day to file and as the current day, which yields the place where
    // something filed today would lie.
    const ArchiveRoute route = ArchivePathRouter(ControllerContext::calendar()).route(today, today);
    // The route is a list of nested folders joined one by one: components "A" and "B" lead to
    // root/A/B/name.
    QString todayItem = *m_context.downloadsPath;
    for (const QString& component : route.pathComponents)
        todayItem = PosixPath::appending(todayItem, component);
    todayItem = PosixPath::appending(todayItem, name);
    // exists() follows links and is false for one whose target is gone; isSymLink() makes such an
    // entry count as present too.
    if (QFileInfo(todayItem).exists() || QFileInfo(todayItem).isSymLink())
        co_return explained(
            path, Verdict::missing,
            QCoreApplication::translate("ItemExplainer", "no longer there; an item of that name is in today's folder"),
            todayItem);
    co_return explained(path, Verdict::missing, QCoreApplication::translate("ItemExplainer", "nothing is there"));
}

// Asks the archive engine itself, so the explanation rests on the engine's rules instead of a copy
// of them.
QCoro::Task<std::optional<QString>> ItemExplainer::targetRefusal(ArchiveDay day)
{
    // Without the folder records or a root the question cannot be put, and the caller takes the
    // empty result as no objection.
    if (!m_context.metadataStore || !m_context.downloadsPath)
        co_return std::nullopt;
    const QString root = *m_context.downloadsPath;
    const ArchiveDay today = ArchiveDay::fromDate(m_context.clock(), ControllerContext::calendar());
    // The managed-folder records have to be loaded first, because the engine's check takes them as
    // input. The second lambda captures everything by value, so the engine's actor does not reach
    // into this coroutine's variables.
    auto loading = m_context.metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    const QList<ManagedDayFolder> records = co_await std::move(loading);
    auto checking = m_context.archiveEngine.read(
        [day, today, root, records](ArchiveEngine& engine) { return engine.targetRefusal(day, today, root, records); });
    co_return co_await std::move(checking);
}

} // namespace quorvel
