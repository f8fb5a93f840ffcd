/*
 * Keeps the managed day folders at the place their date routes to as days pass. A pass cleans up
 * cut-short creations, loads the records, adopts earlier folders, registers marked but unrecorded
 * ones, then takes the folders one by one through migrateFolder and applyResult and closes in
 * finishPass. The order matters: a move's intent is saved before the engine touches the tree and
 * cleared only when the result is stored, so an interrupted move can be told from a deleted
 * folder. One pass runs at a time, sharing a Pass object, and doubtful cases pause automatic
 * filing through a hook.
 */
#include "controller/ManagedFolderMigration.h"

#include "controller/BatchStatus.h"
#include "controller/ControllerContext.h"
#include "controller/QuorvelControllerError.h"
#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include "records/LegacyArchiveFolderRecovery.h"

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>

namespace quorvel {
namespace {

// What a pass needs to know about one path: whether anything is there, the identity of a plain
// directory there, and that directory's date marker.
struct FolderInspection
{
    // The fields build on each other: an identity is read only if something exists, a marker only
    // if there is an identity. Existing without an identity therefore means something that is not
    // a verifiable plain directory.
    bool exists = false;
    std::optional<QString> identity;
    std::optional<QString> marker;
};

FolderInspection inspectFolder(const ArchiveEngine& engine, const QString& path)
{
    FolderInspection inspection;
    inspection.exists = engine.operations().fileExists(path);
    if (!inspection.exists)
        return inspection;
    inspection.identity = engine.operations().directoryIdentity(path);
    if (inspection.identity)
        inspection.marker = QuorvelDirectoryOwnershipMarker::dateIdentifier(path);
    return inspection;
}

// A stored identity in the form of earlier versions that names the same inode.
bool isLegacyMatch(QStringView stored, QStringView current)
{
    // Not symmetric: the stored identity must be in the legacy form, while the current one may
    // have either. A stored identity in the newer form gives false even for the same inode, and so
    // does text that cannot be parsed.
    const auto storedParts = FileSystemIdentity::components(stored);
    const auto currentParts = FileSystemIdentity::components(current);
    return storedParts && currentParts && storedParts->isLegacy && storedParts->inode == currentParts->inode;
}

// The pending fields go along, so the engine sees the saved intent as well as the recorded place.
ManagedFolderDescriptor descriptorOf(const ManagedDayFolder& folder)
{
    return ManagedFolderDescriptor{folder.dateIdentifier,
                                   folder.relativePath,
                                   folder.directoryIdentity,
                                   folder.pendingRelativePath,
                                   folder.pendingDestinationIdentity,
                                   folder.pendingDestinationExpectedAbsent};
}

// The three fields describe one intent and must go together; a leftover identity or flag would
// otherwise be read as part of the next intent.
void clearIntent(ManagedDayFolder& folder)
{
    folder.pendingRelativePath.reset();
    folder.pendingDestinationIdentity.reset();
    folder.pendingDestinationExpectedAbsent = false;
}

// Day folders of the current layout that carry the date marker of the day whose route they are:
// "Day D", "Month Y-M/Day D" and "Year Y/Month Y-M/Day D", relative to the root.
struct MarkedDayFolder
{
    QString dateIdentifier;
    QString relativePath;
    QString identity;
};

// Walks at most three levels below the root and reports only folders whose name, place and marker
// all agree on one day. Nothing is changed on disk, and folders that fail a test are passed over
// silently.
QList<MarkedDayFolder> markedFoldersAtTheirRoute(const ArchiveEngine& engine, const QString& root,
                                                 const ArchiveDay& today)
{
    const ArchiveFileOperations& operations = engine.operations();
    const ArchivePathRouter router(ArchiveCalendar::current());
    const QString dayPrefix = QStringLiteral("Day ");
    QList<MarkedDayFolder> found;
    const auto consider = [&](const QStringList& components) {
        const QString& name = components.last();
        if (!name.startsWith(dayPrefix))
            return;
        const auto day = ArchiveDay::fromEncoded(QStringView(name).mid(dayPrefix.size()));
        // The route has to match the whole path, not just the name. A marked "Day D" folder still
        // at the root, whose day now routes below a month folder, is not reported.
        if (!day || router.route(*day, today).pathComponents != components)
            return;
        const QString relativePath = components.join(u'/');
        const auto path = engine.safeDescendant(root, relativePath);
        if (!path)
            return;
        const FolderInspection inspection = inspectFolder(engine, *path);
        // A missing marker never equals the encoded day, so an unmarked folder that merely has the
        // right name is left out.
        if (inspection.identity && inspection.marker == day->encoded())
            found.append({day->encoded(), relativePath, *inspection.identity});
    };
    const auto children = [&](const QStringList& components) {
        // An empty component list stands for the root itself.
        const auto path =
            components.isEmpty() ? std::optional<QString>(root) : engine.safeDescendant(root, components.join(u'/'));
        if (!path || !operations.isDirectory(*path))
            return QStringList();
        // A listing that fails counts as an empty folder: that branch yields nothing, and the
        // search goes on elsewhere.
        return operations.directoryContents(*path).value_or(QStringList());
    };
    for (const QString& top : children({})) {
        if (top.startsWith(dayPrefix)) {
            consider({top});
        } else if (top.startsWith(QStringLiteral("Month "))) {
            for (const QString& day : children({top}))
                consider({top, day});
        } else if (top.startsWith(QStringLiteral("Year "))) {
            for (const QString& month : children({top})) {
                if (!month.startsWith(QStringLiteral("Month ")))
                    continue;
                for (const QString& day : children({top, month}))
                    consider({top, month, day});
            }
        }
    }
    return found;
}

} // namespace

// The state of one pass. It lives in the coroutine frame of migrateManagedFolders, and the other
// steps are awaited inside that call, so their references stay valid even when the migration
// object is destroyed at an await. Only members of that object need alive() first.
struct ManagedFolderMigration::Pass
{
    QPointer<ManagedFolderMigration> self;
    QString root;
    // Shared by the pass, the object's member and the engine's task, so a cancellation still
    // reaches a running move after the object has gone.
    std::shared_ptr<ArchiveMigrationCancellationToken> token;
    // Starts as the stored records and grows by adopted and registered folders, each added only
    // once its record is saved.
    QList<ManagedDayFolder> folders;
    // Set once per pass, so all folders are routed by the same day even if midnight passes in
    // between.
    ArchiveDay today;
    int succeeded = 0;
    int failed = 0;
    QList<OperationRecord> records;
    // Set when a folder's recorded path has changed; finishPass then starts one more pass.
    bool locationChanged = false;

    [[nodiscard]] bool alive() const { return !self.isNull(); }
};

ManagedFolderMigration::ManagedFolderMigration(ControllerContext& context, ManagedFolderMigrationHooks hooks,
                                               QObject* parent)
    : QObject(parent), m_context(context), m_hooks(std::move(hooks))
{
}

ManagedFolderMigration::~ManagedFolderMigration()
{
    // The engine's task holds its own share of the token, so this stops a running move without
    // waiting for it.
    cancelRunningMigration();
}

// Works on text alone and never looks at the disk. An invalid relative path gives an empty result;
// otherwise the components are added one at a time, so "a/b" under "/r" becomes "/r/a/b".
std::optional<QString> ManagedFolderMigration::managedFolderPath(const QString& relativePath, const QString& root)
{
    if (!ManagedDayFolder::isValidRelativePath(relativePath))
        return std::nullopt;
    QString path = PosixPath::standardized(root);
    for (const QString& component : relativePath.split(u'/', Qt::SkipEmptyParts))
        path = PosixPath::appending(path, component);
    return PosixPath::standardized(path);
}

QCoro::Task<> ManagedFolderMigration::removeAbandonedNewFolders()
{
    if (!m_context.downloadsPath)
        co_return;
    const QString root = *m_context.downloadsPath;
    auto cleaning =
        m_context.archiveEngine.write([root](ArchiveEngine& engine) { return engine.removeAbandonedNewFolders(root); });
    co_await cleaning;
}

void ManagedFolderMigration::cancelRunningMigration()
{
    // Only signals. The running pass still owns its state and clears the flag and token in
    // releasePass once the engine has answered.
    if (m_migrationCancellationToken)
        m_migrationCancellationToken->cancel();
}

bool ManagedFolderMigration::isPaused() const
{
    return m_context.state.isPaused();
}

void ManagedFolderMigration::pause(const QString& message)
{
    // The hook does the pausing; the pass does not stop by itself, so callers in the middle of it
    // also return false or endPass.
    m_hooks.pauseAfterBlockingFailure(message);
}

QCoro::Task<> ManagedFolderMigration::migrateManagedFolders()
{
    // A call during a running pass is dropped, not queued. The later steps dereference the path
    // and both stores without asking again and rely on this test.
    if (m_migrationInProgress || isPaused() || !m_context.downloadsPath || !m_context.hasRecordStores())
        co_return;
    // Set before the first await, so that a call arriving while this one is suspended finds it.
    m_migrationInProgress = true;
    Pass pass;
    pass.self = this;
    // A copy, so the whole pass works under one root even if the context's path changes meanwhile.
    pass.root = *m_context.downloadsPath;
    pass.token = std::make_shared<ArchiveMigrationCancellationToken>();
    m_migrationCancellationToken = pass.token;
    co_await runPass(pass);
}

QCoro::Task<> ManagedFolderMigration::runPass(Pass& pass)
{
    // New folders are renamed into place only once marked; a creation that was cut short leaves a
    // hidden empty folder, which goes before anything looks at the tree.
    const QString root = pass.root;
    auto cleaning =
        m_context.archiveEngine.write([root](ArchiveEngine& engine) { return engine.removeAbandonedNewFolders(root); });
    co_await cleaning;
    // Each await may outlast this object. When it has gone, the pass just ends: there are no
    // members left to release and nobody to inform.
    if (!pass.alive())
        co_return;

    auto& metadata = *m_context.metadataStore;
    auto loadingFolders = metadata.read([](LocalMetadataStore& store) { return store.loadManagedFolders(); });
    pass.folders = co_await loadingFolders;
    if (!pass.alive())
        co_return;
    // The past operations serve as evidence for adoptEarlierFolders, which looks for day folders
    // that have no managed record yet.
    auto loadingOperations = metadata.read([](LocalMetadataStore& store) { return store.loadOperations(); });
    const QList<OperationRecord> operations = co_await loadingOperations;
    if (!pass.alive())
        co_return;

    const bool adopted = co_await adoptEarlierFolders(pass, operations);
    if (!pass.alive())
        co_return;
    // The hook has already been told why. No history records have been collected at this point, so
    // the pass is released without going through finishPass.
    if (!adopted) {
        releasePass(pass);
        co_return;
    }

    pass.today = ArchiveDay::fromDate(m_context.clock(), ControllerContext::calendar());
    const bool registered = co_await registerUnrecordedFolders(pass);
    if (!pass.alive())
        co_return;
    // A failed registration skips the moves but still reaches finishPass, which refreshes today's
    // files and releases the pass.
    if (registered) {
        for (const ManagedDayFolder& folder : std::as_const(pass.folders)) {
            // Filing can be paused between two folders, by the user or by another part of the
            // program; the remaining folders then wait for a later pass.
            if (isPaused())
                break;
            // The folder is passed by value, so updates made along the way go to the store and not
            // into the list being iterated.
            const FolderOutcome outcome = co_await migrateFolder(pass, folder);
            if (!pass.alive())
                co_return;
            if (outcome == FolderOutcome::endPass)
                break;
        }
    }
    // Also reached after endPass, so that records collected before the stop are still saved.
    co_await finishPass(pass);
}

QCoro::Task<bool> ManagedFolderMigration::adoptEarlierFolders(Pass& pass, const QList<OperationRecord>& operations)
{
    const QString root = pass.root;
    const QList<ManagedDayFolder> existing = pass.folders;
    const LegacyArchiveFolderRecovery recovery(ControllerContext::calendar());
    // The proposals are worked out from copies of the root, operations and records, so the task
    // does not depend on the pass while it runs.
    auto proposing = m_context.archiveEngine.read([recovery, root, operations, existing](ArchiveEngine&) {
        return recovery.candidates(root, operations, existing);
    });
    const QList<LegacyManagedFolderCandidate> proposals = co_await proposing;
    if (!pass.alive())
        co_return false;

    const QString failurePrefix = tr("无法升级旧版日期目录：");
    for (const LegacyManagedFolderCandidate& proposal : proposals) {
        const auto path = managedFolderPath(proposal.relativePath, root);
        if (!path)
            continue;
        const QString folderPath = *path;
        auto inspecting = m_context.archiveEngine.read(
            [folderPath](ArchiveEngine& engine) { return inspectFolder(engine, folderPath); });
        const FolderInspection inspection = co_await inspecting;
        if (!pass.alive())
            co_return false;
        // Time has passed since the proposal was made. A folder replaced or removed in between is
        // skipped and not treated as a failure.
        if (inspection.identity != proposal.directoryIdentity)
            continue;

        const QString day = proposal.dateIdentifier;
        // The marker is written before the record. If the process ends between the two, the folder
        // is marked but unrecorded, and registerUnrecordedFolders can still pick it up when it
        // stands at its route.
        auto marking = m_context.archiveEngine.write(
            [folderPath, day](ArchiveEngine& engine) { return engine.operations().markFolder(folderPath, day); });
        const auto marked = co_await marking;
        if (!pass.alive())
            co_return false;
        if (!marked) {
            pause(failurePrefix + marked.error());
            co_return false;
        }

        const ManagedDayFolder folder(proposal.dateIdentifier, proposal.relativePath, proposal.directoryIdentity);
        auto saving = m_context.metadataStore->write(
            [folder](LocalMetadataStore& store) { return store.upsertManagedFolder(folder); });
        const auto saved = co_await saving;
        if (!pass.alive())
            co_return false;
        if (!saved) {
            pause(failurePrefix + saved.error().description());
            co_return false;
        }
        // Only now does the folder join the pass, so migrateFolder never works on one whose record
        // could not be saved.
        pass.folders.append(folder);
    }
    co_return true;
}

QCoro::Task<bool> ManagedFolderMigration::registerUnrecordedFolders(Pass& pass)
{
    // A day folder created and marked for filing whose record was never saved (the process ended in
    // between) is the day's folder all the same: the first pass that meets it records it, as filing
    // would.
    const QString root = pass.root;
    const ArchiveDay today = pass.today;
    auto finding = m_context.archiveEngine.read(
        [root, today](ArchiveEngine& engine) { return markedFoldersAtTheirRoute(engine, root, today); });
    const QList<MarkedDayFolder> found = co_await finding;
    if (!pass.alive())
        co_return false;
    for (const MarkedDayFolder& marked : found) {
        // The same day or the same path is enough to count as recorded. If day D is recorded at an
        // old place and a marked folder for D already stands at its route, no second record is
        // made; migrateFolder meets that folder as the move's target.
        const bool recorded = std::ranges::any_of(pass.folders, [&](const ManagedDayFolder& folder) {
            return folder.dateIdentifier == marked.dateIdentifier || folder.relativePath == marked.relativePath;
        });
        if (recorded)
            continue;
        const ManagedDayFolder folder(marked.dateIdentifier, marked.relativePath, marked.identity);
        // False means either that saving failed and filing was paused, or that this object has
        // gone; neither needs handling here.
        if (!co_await saveFolder(folder, tr("无法保存受管理目录信息，自动整理已暂停：")))
            co_return false;
        if (!pass.alive())
            co_return false;
        pass.folders.append(folder);
    }
    co_return true;
}

// Has its own QPointer because it is not given the pass. It returns false both when the save
// failed, after pausing with the given prefix, and when the object was destroyed, so a caller must
// return on false without touching members.
QCoro::Task<bool> ManagedFolderMigration::saveFolder(const ManagedDayFolder& folder, const QString& failurePrefix)
{
    QPointer<ManagedFolderMigration> self(this);
    auto saving = m_context.metadataStore->write(
        [folder](LocalMetadataStore& store) { return store.upsertManagedFolder(folder); });
    const auto saved = co_await saving;
    if (!self)
        co_return false;
    if (!saved) {
        pause(failurePrefix + saved.error().description());
        co_return false;
    }
    co_return true;
}

// Takes one record through checks that each confirm it, bring it up to date or end the pass, and
// hands it to the engine last. The record is a local copy, and each change to it is saved before
// the next step, so the engine never acts on something the store does not hold.
QCoro::Task<ManagedFolderMigration::FolderOutcome> ManagedFolderMigration::migrateFolder(Pass& pass,
                                                                                         ManagedDayFolder folder)
{
    const QString root = pass.root;
    auto inspect = [this](const QString& path) {
        return m_context.archiveEngine.read([path](ArchiveEngine& engine) { return inspectFolder(engine, path); });
    };

    // A record of an earlier version without an identity takes the identity of the folder at its place.
    const auto folderPath = managedFolderPath(folder.relativePath, root);
    // Without an identity there is nothing to compare a folder with later, so this comes before
    // all other checks.
    if (!folder.directoryIdentity) {
        std::optional<QString> identity;
        if (folderPath) {
            auto inspecting = inspect(*folderPath);
            identity = (co_await inspecting).identity;
            if (!pass.alive())
                co_return FolderOutcome::endPass;
        }
        // An invalid path, an empty place and something other than a plain directory all end here,
        // because none of them offers an identity to adopt.
        if (!identity) {
            pause(tr("旧版受管理目录缺少可验证身份，未执行迁移。"));
            co_return FolderOutcome::endPass;
        }
        // From here on the identity is set, which the comparisons below rely on when they
        // dereference it.
        folder.directoryIdentity = identity;
        if (!co_await saveFolder(folder, tr("无法升级受管理目录身份：")))
            co_return FolderOutcome::endPass;
    }

    // The folder at its recorded place must still be the recorded one; the engine decides when none is there.
    if (folderPath) {
        auto inspecting = inspect(*folderPath);
        const FolderInspection current = co_await inspecting;
        if (!pass.alive())
            co_return FolderOutcome::endPass;
        if (current.identity && *current.identity == *folder.directoryIdentity) {
            // The right directory with another day's marker is a contradiction that must not be
            // settled by overwriting the marker.
            if (current.marker && *current.marker != folder.dateIdentifier) {
                pause(tr("受管理目录的所有权标记已变化，未执行迁移。"));
                co_return FolderOutcome::endPass;
            }
            // The identity already proves that this is the recorded folder, so a missing marker is
            // written again.
            if (!current.marker) {
                const QString path = *folderPath;
                const QString day = folder.dateIdentifier;
                auto marking = m_context.archiveEngine.write(
                    [path, day](ArchiveEngine& engine) { return engine.operations().markFolder(path, day); });
                const auto marked = co_await marking;
                if (!pass.alive())
                    co_return FolderOutcome::endPass;
                if (!marked) {
                    pause(tr("无法写入受管理目录所有权标记：") + marked.error());
                    co_return FolderOutcome::endPass;
                }
            }
        } else if (current.identity) {
            // A different identity is accepted only if the marker names the same day and the
            // stored value is a legacy one for the same inode. A legacy record with inode 42 is
            // upgraded when the folder there has inode 42 and the day's marker; with inode 43, or
            // without the marker, the pass ends.
            if (current.marker != folder.dateIdentifier ||
                !isLegacyMatch(*folder.directoryIdentity, *current.identity)) {
                pause(tr("受管理目录的文件系统身份已变化，未执行迁移。"));
                co_return FolderOutcome::endPass;
            }
            folder.directoryIdentity = current.identity;
            if (!co_await saveFolder(folder, tr("无法升级受管理目录的持久身份：")))
                co_return FolderOutcome::endPass;
        }
    }

    // An intent saved by an earlier version names identities in their older form.
    if (folder.pendingRelativePath) {
        if (const auto targetPath = managedFolderPath(*folder.pendingRelativePath, root)) {
            auto inspecting = inspect(*targetPath);
            const FolderInspection target = co_await inspecting;
            if (!pass.alive())
                co_return FolderOutcome::endPass;
            // A target marked for another day is left as it is here; no identity is upgraded on
            // its evidence.
            if (target.identity && (!target.marker || *target.marker == folder.dateIdentifier)) {
                const QString& identity = *target.identity;
                bool upgraded = false;
                // If the target existed when the intent was saved, its own stored identity is the
                // one to upgrade.
                if (folder.pendingDestinationIdentity && *folder.pendingDestinationIdentity != identity &&
                    isLegacyMatch(*folder.pendingDestinationIdentity, identity)) {
                    folder.pendingDestinationIdentity = identity;
                    upgraded = true;
                } else if (folder.pendingDestinationExpectedAbsent && folder.directoryIdentity &&
                           *folder.directoryIdentity != identity &&
                           isLegacyMatch(*folder.directoryIdentity, identity)) {
                    // The target was absent when the intent was saved, so a folder with the
                    // source's inode there now is the source after its move: a rename keeps the
                    // inode. That is why the folder's own identity is upgraded and not the
                    // destination's.
                    folder.directoryIdentity = identity;
                    upgraded = true;
                }
                // Nothing is written unless one of the two identities has changed.
                if (upgraded && !co_await saveFolder(folder, tr("无法升级目录迁移意图的持久身份：")))
                    co_return FolderOutcome::endPass;
            }
        }
    }

    const auto day = ArchiveDay::fromEncoded(folder.dateIdentifier);
    if (!day) {
        // A date that cannot be read gives no route. The folder stays where it is, the failure
        // goes into the history, and the pass moves on, since the other folders are not affected.
        pass.records.append(
            OperationRecord(QUuid::createUuid(), folder.relativePath, folder.relativePath, folder.relativePath,
                            m_context.clock(), false, tr("受管理目录的完整日期无效。"), HistoryFileCategory::other,
                            HistoryOperationTrigger::scheduledMigration, HistoryOperationKind::managedFolderMigration));
        ++pass.failed;
        co_return FolderOutcome::next;
    }
    // The place depends on the folder's day as seen from the pass's today, so the same folder can
    // have another route on a later day.
    const QString expected = ArchivePathRouter(ControllerContext::calendar()).route(*day, pass.today).relativePath();

    // The intent is saved before anything moves, with what the target holds now.
    if (!folder.pendingRelativePath && expected != folder.relativePath) {
        const auto targetPath = managedFolderPath(expected, root);
        if (!targetPath) {
            pause(tr("目录迁移目标路径无效，未执行迁移。"));
            co_return FolderOutcome::endPass;
        }
        auto inspecting = inspect(*targetPath);
        const FolderInspection target = co_await inspecting;
        if (!pass.alive())
            co_return FolderOutcome::endPass;
        if (!target.exists) {
            // Notes that the place was empty, so a folder found there after an interruption can be
            // recognised as the moved one.
            folder.pendingRelativePath = expected;
            folder.pendingDestinationExpectedAbsent = true;
        } else if (!target.identity) {
            // Something is there that offers no directory identity, such as a plain file, so there
            // is nothing to verify or merge into.
            pause(tr("目录迁移目标无法验证或不是普通目录，未执行迁移。"));
            co_return FolderOutcome::endPass;
        } else if (target.marker == folder.dateIdentifier) {
            // A folder marked for the same day may receive the contents. Its identity is kept with
            // the intent, so it can be told from a different folder put there later.
            folder.pendingRelativePath = expected;
            folder.pendingDestinationIdentity = target.identity;
        } else {
            // No marker, or the marker of another day: the folder may hold the user's own files,
            // so nothing is moved into it.
            pause(tr("迁移目标是未经 Quorvel 管理的已有目录；为避免移动用户文件，已拒绝合并。"));
            co_return FolderOutcome::endPass;
        }
        // If this save were skipped and the process ended after the move, the next pass would find
        // the source missing without an intent, and applyResult would drop the record as if the
        // user had deleted the folder.
        if (!co_await saveFolder(folder, tr("无法保存目录迁移意图，未移动任何目录：")))
            co_return FolderOutcome::endPass;
        if (!pass.alive())
            co_return FolderOutcome::endPass;
    }
    // A pause may have come in during the awaits above. This is the last point before the engine
    // may move something; a saved intent simply stays for later.
    if (isPaused())
        co_return FolderOutcome::endPass;

    // Every folder goes to the engine, also one already in place: the engine then only verifies it.
    const ManagedFolderDescriptor descriptor = descriptorOf(folder);
    const ArchiveDay today = pass.today;
    // The task gets its own share of the token and copies of everything else, so it can finish
    // even if this object is destroyed meanwhile.
    const auto token = pass.token;
    auto migrating = m_context.archiveEngine.write([descriptor, today, root, token](ArchiveEngine& engine) {
        return engine.migrateManagedFolder(descriptor, today, root, token);
    });
    const ManagedFolderMigrationResult result = co_await migrating;
    if (!pass.alive())
        co_return FolderOutcome::endPass;
    co_return co_await applyResult(pass, std::move(folder), result);
}

QCoro::Task<ManagedFolderMigration::FolderOutcome>
ManagedFolderMigration::applyResult(Pass& pass, ManagedDayFolder folder, const ManagedFolderMigrationResult& result)
{
    switch (result.state) {
    case ManagedFolderMigrationState::unchanged:
    case ManagedFolderMigrationState::moved: {
        // Both states share the check and the record update; they differ in the counts, the
        // history and the wording of failures.
        const bool moved = result.state == ManagedFolderMigrationState::moved;
        const QString destination = result.destinationPath;
        // The identity is read again at the destination instead of reusing the recorded one,
        // because the folder now there may be one that already existed.
        auto identifying = m_context.archiveEngine.read(
            [destination](ArchiveEngine& engine) { return engine.operations().directoryIdentity(destination); });
        const std::optional<QString> identity = co_await identifying;
        if (!pass.alive())
            co_return FolderOutcome::endPass;
        const QString movedPrefix = tr("目录已迁移，但元数据更新失败；自动整理已暂停：");
        // The record is not rewritten in this case, so the stored place and any intent remain as
        // they were.
        if (!identity) {
            ++pass.failed;
            pause(moved ? movedPrefix +
                              QuorvelControllerError{QuorvelControllerError::Kind::managedFolderIdentityUnavailable}
                                  .description()
                        : tr("无法验证受管理目录身份，自动整理已暂停。"));
            co_return FolderOutcome::endPass;
        }
        // Compares paths instead of asking for a move, so a record that only catches up with where
        // its folder already is counts too.
        const bool locationChanged = result.expectedRelativePath != folder.relativePath;
        // A folder in place with a known identity and no intent causes no write, so a pass that
        // finds nothing to do leaves the metadata untouched.
        if (moved || folder.directoryIdentity != identity || folder.pendingRelativePath) {
            // Place, identity and cleared intent are saved in one upsert, so no stored record has
            // the new place together with the old intent.
            ManagedDayFolder rewritten = folder;
            rewritten.relativePath = result.expectedRelativePath;
            rewritten.directoryIdentity = identity;
            clearIntent(rewritten);
            auto saving = m_context.metadataStore->write(
                [rewritten](LocalMetadataStore& store) { return store.upsertManagedFolder(rewritten); });
            const auto saved = co_await saving;
            if (!pass.alive())
                co_return FolderOutcome::endPass;
            if (!saved) {
                // Only a real move counts as failed here, as the tree has changed without its
                // record; a folder that stayed put has merely missed an update.
                if (moved) {
                    ++pass.failed;
                    pause(movedPrefix + saved.error().description());
                } else {
                    pause(tr("无法更新受管理目录身份：") + saved.error().description());
                }
                co_return FolderOutcome::endPass;
            }
        }
        // An unchanged folder is neither counted nor written to the history, so a quiet pass ends
        // without a status message.
        if (moved) {
            ++pass.succeeded;
            pass.records.append(migrationRecord(result, true, std::nullopt));
        }
        if (locationChanged)
            pass.locationChanged = true;
        co_return FolderOutcome::next;
    }
    case ManagedFolderMigrationState::sourceMissing:
        if (!folder.pendingRelativePath) {
            // The user deleted the folder: nothing to record, nothing to pause for.
            const QString id = folder.id;
            auto removing = m_context.metadataStore->write(
                [id](LocalMetadataStore& store) { return store.removeManagedFolder(id); });
            const auto removed = co_await removing;
            if (!pass.alive())
                co_return FolderOutcome::endPass;
            if (!removed) {
                pause(tr("无法更新受管理目录记录；自动整理已暂停：") + removed.error().description());
                co_return FolderOutcome::endPass;
            }
            co_return FolderOutcome::next;
        }
        // With an intent saved, a missing source may mean a move that broke off. The record is
        // kept, because it is the only trace of where the folder was and where it was going.
        pass.records.append(migrationRecord(result, false, tr("迁移意图仍存在，但来源与可验证目标均不可用。")));
        ++pass.failed;
        pause(tr("无法安全恢复未完成的目录迁移，记录已保留并暂停自动整理。"));
        co_return FolderOutcome::endPass;
    case ManagedFolderMigrationState::cancelled:
        // Cancelling is not a failure: it adds no history record, no count and no pause. The
        // intent stays in the store, and the next pass hands it to the engine again.
        m_context.state.setStatusMessage(tr("目录迁移已暂停；恢复自动整理后会从已保存的迁移意图继续。"));
        co_return FolderOutcome::endPass;
    case ManagedFolderMigrationState::failed:
        // The folder's record and intent are left alone, so a later pass can start from the same
        // saved state.
        pass.records.append(migrationRecord(result, false, result.errorMessage));
        ++pass.failed;
        pause(result.errorMessage ? tr("目录迁移未能安全完成，已暂停：") + *result.errorMessage
                                  : tr("目录迁移未能安全完成，自动整理已暂停。"));
        co_return FolderOutcome::endPass;
    }
    // Each case above returns; a state without a case ends the pass instead of going on to the
    // next folder.
    co_return FolderOutcome::endPass;
}

// Makes the history entry for a result that names both paths. The display name is the last part of
// the source path, so a folder from "Month Y-M/Day D" is listed as "Day D".
OperationRecord ManagedFolderMigration::migrationRecord(const ManagedFolderMigrationResult& result, bool succeeded,
                                                        const std::optional<QString>& errorMessage) const
{
    return OperationRecord(QUuid::createUuid(), PosixPath::lastComponent(result.sourcePath), result.sourcePath,
                           result.destinationPath, m_context.clock(), succeeded, errorMessage,
                           HistoryFileCategory::other, HistoryOperationTrigger::scheduledMigration,
                           HistoryOperationKind::managedFolderMigration);
}

// Saves the history first, then reports, then releases the pass. A failed save pauses filing, and
// that has to be known before the status line and the follow-up are decided.
QCoro::Task<> ManagedFolderMigration::finishPass(Pass& pass)
{
    if (!pass.records.isEmpty()) {
        // The pass's records go in together: one transaction, never a part of them.
        const QList<OperationRecord> records = pass.records;
        auto appending =
            m_context.historyStore->write([records](HistoryStore& store) { return store.append(records); });
        const auto appended = co_await appending;
        if (!pass.alive())
            co_return;
        // Collects an append failure or a failed refresh of the recent operations, so both lead to
        // the same pause.
        std::optional<QString> failure;
        if (!appended) {
            failure = appended.error().description();
        } else {
            auto refreshing = m_hooks.refreshRecentOperations();
            failure = co_await std::move(refreshing);
            if (!pass.alive())
                co_return;
        }
        if (failure)
            pause(tr("无法保存迁移记录；自动整理已暂停：") + *failure);
    }

    // While paused, the counts are held back so that they do not replace the message that explains
    // the pause.
    if ((pass.succeeded > 0 || pass.failed > 0) && !isPaused()) {
        m_context.state.setStatusMessage(batchStatus(pass.succeeded, pass.failed));
        // Failures alone appear in the status line but send no notification.
        if (m_context.state.notificationsEnabled() && pass.succeeded > 0) {
            auto notifying = m_hooks.sendBatchNotification(pass.succeeded, pass.failed);
            co_await std::move(notifying);
            if (!pass.alive())
                co_return;
        }
    }

    // Worked out before releasePass sends its signal, so nothing connected to it can influence the
    // decision.
    const bool followUp = pass.locationChanged && !isPaused();
    m_hooks.refreshTodayFilesNow();
    releasePass(pass);
    // The chain ends by itself: a pass that finds all folders at their recorded places leaves
    // locationChanged false. The timer is tied to this object, so destroying it drops the extra
    // pass.
    if (followUp) {
        // A separate task once this pass has let go: it finds every folder in place, or moves those
        // the changed places now route elsewhere.
        QTimer::singleShot(0, this, [this] { migrateManagedFolders(); });
    }
}

void ManagedFolderMigration::releasePass(Pass& pass)
{
    // Clears the member only if it still holds this pass's token, so the token of another pass is
    // never dropped.
    if (m_migrationCancellationToken == pass.token)
        m_migrationCancellationToken.reset();
    // Cleared before the signal, so that code connected to passFinished can start a new pass
    // straight away without being turned down.
    m_migrationInProgress = false;
    Q_EMIT passFinished();
}

} // namespace quorvel
