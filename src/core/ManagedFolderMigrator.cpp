/*
 * Carries out one planned move of a day folder and reports the outcome as a result, not as an
 * error. The migrate method settles the source and target paths and refuses whatever does not
 * match the descriptor; moveIntoPlace then creates the parent folders and either renames the
 * folder whole or hands over to mergeDirectory. Identities are read again between steps, because
 * other programs may change the folders at any time. A call needs an intent in the descriptor
 * before anything is moved, so that an interrupted move can be recognised by a later call.
 */
#include "core/ManagedFolderMigrator.h"

#include "core/ArchiveEngine.h"
#include "core/CollisionNameResolver.h"
#include "core/ManagedFolderCreator.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"

#include <QCoreApplication>

namespace quorvel {
namespace {

using Kind = ArchiveEngineError::Kind;
using State = ManagedFolderMigrationState;

QString invalidDateMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "受管理目录的完整日期无效。");
}

QString invalidPathMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "受管理目录路径无效。");
}

QString ambiguousIntentMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "目录迁移意图缺少明确的目标存在性预期。");
}

QString pausedMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "目录迁移已暂停。");
}

QString notADirectoryMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "受管理路径不再是目录。");
}

QString identityChangedInPlaceMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "受管理目录的文件系统身份已变化，已拒绝操作。");
}

QString intentMissingMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "目录迁移意图尚未持久化，已拒绝移动。");
}

QString identityMissingMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "受管理目录缺少可验证的文件系统身份。");
}

QString identityChangedMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "受管理目录的文件系统身份已变化，已拒绝迁移。");
}

QString targetChangedMessage()
{
    return QCoreApplication::translate("ManagedFolderMigrator", "迁移目标在意图保存后发生变化，已拒绝合并。");
}

std::unexpected<ManagedFolderMigrator::StepError> engineError(Kind kind, const QString& path)
{
    return std::unexpected(ManagedFolderMigrator::StepError(ArchiveEngineError{kind, path}));
}

QString parentOf(const QString& path)
{
    // "/a/b" gives "/a", while "/a" has its only slash at index 0 and gives "/", which is also its
    // own parent.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

ManagedFolderMigrationResult
ArchiveEngine::migrateManagedFolder(const ManagedFolderDescriptor& descriptor, const ArchiveDay& reference,
                                    const QString& root,
                                    const std::shared_ptr<ArchiveMigrationCancellationToken>& cancellationToken) const
{
    // The migrator holds references to this engine and lives just for this call. A null token
    // means the migration cannot be cancelled.
    return ManagedFolderMigrator(*this, root, cancellationToken).migrate(descriptor, reference);
}

int ArchiveEngine::removeAbandonedNewFolders(const QString& root) const
{
    return ManagedFolderCreator(m_operations).removeAbandoned(root);
}

// The root is standardised once here, since removeEmptyAncestors compares paths with it as plain
// text. The engine is held by reference and must outlive the migrator.
ManagedFolderMigrator::ManagedFolderMigrator(const ArchiveEngine& engine, const QString& root,
                                             std::shared_ptr<ArchiveMigrationCancellationToken> token)
    : m_engine(engine), m_operations(engine.operations()), m_root(PosixPath::standardized(root)),
      m_token(std::move(token))
{
}

ManagedFolderMigrationResult ManagedFolderMigrator::migrate(const ManagedFolderDescriptor& descriptor,
                                                            const ArchiveDay& reference) const
{
    const QString& standardRoot = m_root;
    ManagedFolderMigrationResult result;
    // Filled in before any check, so that each early return carries usable paths; the fields are
    // overwritten as the real values become known.
    result.descriptor = descriptor;
    result.expectedRelativePath = descriptor.relativePath;
    result.sourcePath = standardRoot;
    result.destinationPath = standardRoot;
    const auto finish = [&result](State state, std::optional<QString> message = std::nullopt) {
        result.state = state;
        result.errorMessage = std::move(message);
        return result;
    };

    const auto day = ArchiveDay::fromEncoded(descriptor.dateIdentifier);
    if (!day)
        return finish(State::failed, invalidDateMessage());
    // A saved pending path wins over the route, so a retry heads for the same target even when the
    // reference day would now route the folder elsewhere.
    const QString targetPath =
        descriptor.pendingRelativePath.value_or(m_engine.router().route(*day, reference).relativePath());
    result.expectedRelativePath = targetPath;

    const auto source = m_engine.safeDescendant(standardRoot, descriptor.relativePath);
    const auto destination = m_engine.safeDescendant(standardRoot, targetPath);
    if (!source || !destination)
        return finish(State::failed, invalidPathMessage());
    result.sourcePath = *source;
    result.destinationPath = *destination;

    // Both expectations, or neither, leave it open whether an existing target may be merged into,
    // so this is refused before the disk is changed.
    if (descriptor.hasIntent() && !descriptor.hasValidIntent())
        return finish(State::failed, ambiguousIntentMessage());
    if (isCancelled())
        return finish(State::cancelled, pausedMessage());

    // The folder is already where it belongs, so no intent is needed and nothing moves; this
    // branch just confirms that the recorded folder is still there.
    if (*source == *destination) {
        if (!m_operations.fileExists(*source))
            return finish(State::sourceMissing);
        if (!m_operations.isDirectory(*source))
            return finish(State::failed, notADirectoryMessage());
        // A folder with no recorded identity is accepted here, whereas a real move below demands
        // one. A lookup that yields nothing differs from a recorded identity and fails too.
        if (descriptor.directoryIdentity && m_operations.directoryIdentity(*source) != descriptor.directoryIdentity)
            return finish(State::failed, identityChangedInPlaceMessage());
        return finish(State::unchanged);
    }
    if (!descriptor.hasIntent())
        return finish(State::failed, intentMissingMessage());
    // An earlier call may have moved the folder and stopped before its outcome was recorded. The
    // target's identity tells that case from a folder that is simply gone.
    if (!m_operations.fileExists(*source))
        return finish(canRecoverCompletedMigration(descriptor, *destination) ? State::moved : State::sourceMissing);

    if (!m_operations.isDirectory(*source))
        return finish(State::failed, notADirectoryMessage());
    if (!descriptor.directoryIdentity)
        return finish(State::failed, identityMissingMessage());
    if (m_operations.directoryIdentity(*source) != descriptor.directoryIdentity)
        return finish(State::failed, identityChangedMessage());
    // Checked before moveIntoPlace, which repeats it, so that a move already bound to be refused
    // creates no parent folders.
    if (!destinationMatchesPendingExpectation(descriptor, *destination))
        return finish(State::failed, targetChangedMessage());

    if (auto moved = moveIntoPlace(descriptor, targetPath, *source, *destination); !moved) {
        // Cancellation travels as an engine error and becomes its own state here. Children merged
        // before it stay in the target; a later call with the same descriptor can move the rest
        // while both identities still match.
        if (const auto* error = std::get_if<ArchiveEngineError>(&moved.error())) {
            if (error->kind == Kind::cancelled)
                return finish(State::cancelled, pausedMessage());
            return finish(State::failed, error->description());
        }
        return finish(State::failed, std::get<QString>(moved.error()));
    }
    // The folder has already arrived, so a failure to tidy up the old parents does not alter the
    // outcome.
    static_cast<void>(removeEmptyAncestors(parentOf(*source)));
    return finish(State::moved);
}

std::expected<void, ManagedFolderMigrator::StepError>
ManagedFolderMigrator::moveIntoPlace(const ManagedFolderDescriptor& descriptor, const QString& targetPath,
                                     const QString& source, const QString& destination) const
{
    const QString& root = m_root;
    if (isCancelled())
        return engineError(Kind::cancelled, {});
    // New containers on the way are created marked; a level that exists is left as it is.
    QStringList parentComponents = targetPath.split(u'/');
    // The last component is the day folder itself and must not be created, since the rename needs
    // its name free: for "a/b/c" only "a" and "b" are made. A target directly in the root needs no
    // parents.
    parentComponents.removeLast();
    if (!parentComponents.isEmpty()) {
        if (auto created = ManagedFolderCreator(m_operations).createChain(root, parentComponents, std::nullopt);
            !created) {
            // If the path no longer resolves to the same place, that is reported in preference to
            // the creator's own message.
            const auto resolved = m_engine.safeDescendant(root, targetPath);
            if (!resolved || *resolved != destination)
                return engineError(Kind::unsafeDestination, destination);
            return std::unexpected(StepError(created.error()));
        }
    }
    // Creating parents took time and changed the tree, so the target is resolved again and must
    // still equal the path that migrate checked.
    const auto resolved = m_engine.safeDescendant(root, targetPath);
    if (!resolved || *resolved != destination)
        return engineError(Kind::unsafeDestination, destination);

    // A descriptor without an identity was refused in migrate, so this optional holds a value.
    const QString sourceIdentity = *descriptor.directoryIdentity;
    if (!hasDirectoryIdentity(source, sourceIdentity))
        return engineError(Kind::sourceIdentityChanged, source);
    if (!destinationMatchesPendingExpectation(descriptor, destination))
        return engineError(Kind::destinationIdentityChanged, destination);

    // An existing target is entered only if it is the very folder named in the intent. One that
    // appeared after the check above is refused here, not merged into.
    if (m_operations.fileExists(destination)) {
        if (!descriptor.pendingDestinationIdentity || descriptor.pendingDestinationExpectedAbsent ||
            !hasDirectoryIdentity(destination, *descriptor.pendingDestinationIdentity))
            return engineError(Kind::destinationIdentityChanged, destination);
        return mergeDirectory(source, destination, sourceIdentity, *descriptor.pendingDestinationIdentity);
    }
    // The intent named an existing folder that has since vanished; renaming into its place would
    // not be the merge that was planned.
    if (!descriptor.pendingDestinationExpectedAbsent)
        return engineError(Kind::destinationIdentityChanged, destination);
    if (isCancelled())
        return engineError(Kind::cancelled, {});
    // The receiving parent is synced first, inside moveAndSync, and the old parent after it, so
    // the new entry is durable before the loss of the old one is.
    if (auto moved = moveAndSync(source, destination); !moved)
        return moved;
    // The old parent lost an entry; without this a power loss could show the folder in both places.
    if (auto synced = m_operations.syncFolder(parentOf(source)); !synced)
        return std::unexpected(StepError(synced.error()));
    return {};
}

std::expected<void, ManagedFolderMigrator::StepError>
ManagedFolderMigrator::mergeDirectory(const QString& source, const QString& destination,
                                      const QString& expectedSourceIdentity,
                                      const QString& expectedDestinationIdentity) const
{
    // The caller fixes both identities, and they stay the same for the whole loop; a nested merge
    // gets those of its own pair of folders.
    if (!hasDirectoryIdentity(source, expectedSourceIdentity))
        return engineError(Kind::sourceIsNotDirectory, source);
    if (!hasDirectoryIdentity(destination, expectedDestinationIdentity))
        return engineError(Kind::destinationIsNotDirectory, destination);

    // This list is taken once. Items added to the source later are not moved, and the second
    // listing at the end keeps their folder from being removed.
    const auto children = m_operations.directoryContents(source);
    if (!children)
        return std::unexpected(StepError(children.error()));
    for (const QString& name : *children) {
        if (isCancelled())
            return engineError(Kind::cancelled, {});
        // Repeated for each child, because either folder could be swapped while the previous child
        // was being moved.
        if (!hasDirectoryIdentity(source, expectedSourceIdentity))
            return engineError(Kind::sourceIdentityChanged, source);
        if (!hasDirectoryIdentity(destination, expectedDestinationIdentity))
            return engineError(Kind::destinationIdentityChanged, destination);

        const QString child = PosixPath::appending(source, name);
        // Remembers which entry the name stands for now, to be compared again just before the
        // move.
        const auto childEntry = m_operations.pathEntryIdentity(child);
        if (!childEntry)
            return engineError(Kind::sourceIdentityChanged, child);
        const bool childIsDirectory = m_operations.isDirectory(child);
        QString target = PosixPath::appending(destination, name);

        // Only two folders of the same name are merged. A file meeting a file, or a file meeting a
        // folder, goes on to the renaming below, so the item already in the target keeps its name.
        if (childIsDirectory && m_operations.isDirectory(target)) {
            const auto targetIdentity = m_operations.directoryIdentity(target);
            // Both lookups of the child must agree, because childEntry becomes the source identity
            // that the nested merge insists on.
            if (m_operations.directoryIdentity(child) != childEntry || !targetIdentity)
                return engineError(Kind::sourceIdentityChanged, child);
            if (auto merged = mergeDirectory(child, target, *childEntry, *targetIdentity); !merged)
                return merged;
            continue;
        }
        if (m_operations.fileExists(target)) {
            const auto isTaken = [&](const QString& candidate) {
                return m_operations.fileExists(PosixPath::appending(destination, candidate));
            };
            // Folders are split like files here: "Photos.2024" becomes "Photos (1).2024".
            target = PosixPath::appending(
                destination,
                CollisionNameResolver::freeName(name, false, m_operations.maximumNameBytes(destination), isTaken));
        }
        // Choosing a free name takes several lookups, during which the child could have been
        // replaced by another item of the same name.
        if (m_operations.pathEntryIdentity(child) != childEntry)
            return engineError(Kind::sourceIdentityChanged, child);
        if (isCancelled())
            return engineError(Kind::cancelled, {});
        if (auto moved = moveAndSync(child, target); !moved)
            return moved;
    }

    // The emptiness test below means something only if this is still the folder whose children
    // were moved.
    if (!hasDirectoryIdentity(source, expectedSourceIdentity) ||
        !hasDirectoryIdentity(destination, expectedDestinationIdentity))
        return engineError(Kind::sourceIdentityChanged, source);
    const auto remaining = m_operations.directoryContents(source);
    if (!remaining)
        return std::unexpected(StepError(remaining.error()));
    if (!remaining->isEmpty())
        return {}; // something arrived meanwhile: it stays where it was put
    // Nested merges end here as well, so emptied subfolders disappear first and their parent can
    // then be found empty.
    return removeEmptyFolder(source);
}

std::expected<void, ManagedFolderMigrator::StepError>
ManagedFolderMigrator::removeEmptyFolder(const QString& folder) const
{
    // A folder outside the root, or a path with no component below it, is refused, so the root can
    // never be what gets removed.
    const auto below = PosixPath::componentsBelow(folder, m_root);
    if (!below || below->isEmpty())
        return engineError(Kind::unsafeDestination, folder);
    if (auto removed = m_operations.removeItem(m_root, below->join(u'/')); !removed)
        return std::unexpected(StepError(removed.error()));
    return {};
}

std::expected<void, ManagedFolderMigrator::StepError>
ManagedFolderMigrator::removeEmptyAncestors(const QString& start) const
{
    const QString& standardRoot = m_root;
    QString current = PosixPath::standardized(start);
    // Each turn shortens the path by one component, and the descendant test ends the walk at once
    // for a start outside the root.
    while (current != standardRoot && ArchiveEngine::isStrictDescendant(current, standardRoot)) {
        // A level that is already gone is skipped, and the walk goes on with its parent.
        if (m_operations.fileExists(current) && m_operations.isDirectory(current)) {
            // An unmarked folder may belong to the user and stays even when empty. The walk can
            // stop there, since every folder above it still holds something.
            if (!QuorvelDirectoryOwnershipMarker::isManagedContainer(current))
                return {};
            const auto contents = m_operations.directoryContents(current);
            if (!contents)
                return std::unexpected(StepError(contents.error()));
            if (!contents->isEmpty())
                return {};
            if (auto removed = removeEmptyFolder(current); !removed)
                return removed;
        }
        current = parentOf(current);
    }
    return {};
}

bool ManagedFolderMigrator::canRecoverCompletedMigration(const ManagedFolderDescriptor& descriptor,
                                                         const QString& destination) const
{
    if (!m_operations.fileExists(destination) || !m_operations.isDirectory(destination))
        return false;
    const auto identity = m_operations.directoryIdentity(destination);
    // A merge leaves the target's own identity in place, while a whole move brings the source's
    // along. With source A and expected target B the finished folder is B; with the target
    // expected absent it is A.
    const auto expected =
        descriptor.pendingDestinationIdentity ? descriptor.pendingDestinationIdentity : descriptor.directoryIdentity;
    return identity && expected && *identity == *expected;
}

bool ManagedFolderMigrator::destinationMatchesPendingExpectation(const ManagedFolderDescriptor& descriptor,
                                                                 const QString& destination) const
{
    if (!descriptor.hasIntent())
        return true;
    if (descriptor.pendingDestinationExpectedAbsent)
        return !m_operations.fileExists(destination);
    if (descriptor.pendingDestinationIdentity)
        return m_operations.fileExists(destination) &&
               hasDirectoryIdentity(destination, *descriptor.pendingDestinationIdentity);
    // An intent that states no expectation matches nothing, so it can never lead to a move.
    return false;
}

bool ManagedFolderMigrator::hasDirectoryIdentity(const QString& path, const QString& identity) const
{
    if (!m_operations.isDirectory(path))
        return false;
    // A lookup that yields no identity counts as a mismatch, which makes the callers stop.
    const auto current = m_operations.directoryIdentity(path);
    return current && *current == identity;
}

std::expected<void, ManagedFolderMigrator::StepError> ManagedFolderMigrator::moveAndSync(const QString& from,
                                                                                         const QString& to) const
{
    // Never replaces and never copies: a name taken meanwhile or another file system fails the step.
    if (auto moved = m_operations.moveItem(from, to); !moved)
        return std::unexpected(StepError(moved.error()));
    // A failure here is reported although the rename has taken place. For a whole move, a later
    // call finds the source missing and canRecoverCompletedMigration can recognise the folder at
    // its target.
    if (auto synced = m_operations.syncFolder(parentOf(to)); !synced)
        return std::unexpected(StepError(synced.error()));
    return {};
}

} // namespace quorvel
