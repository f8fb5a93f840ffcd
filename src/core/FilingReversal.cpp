#include "core/FilingReversal.h"

#include "core/CollisionNameResolver.h"
#include "platform/PosixPath.h"
#include "platform/WriteLeaseProbe.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

QString inUseMessage(const QString& name)
{
    return QCoreApplication::translate("FilingReversal", "“%1”正被其他程序使用，未撤销整理。").arg(name);
}

} // namespace

std::optional<FilingReversal::Outcome> FilingReversal::refusal(const Request& request, const QString& root) const
{
    const ArchiveFileOperations& operations = m_engine.operations();
    const QString standardRoot = PosixPath::standardized(root);
    const QString current = PosixPath::standardized(request.currentPath);
    const auto below = PosixPath::componentsBelow(current, standardRoot);
    // Only what is reached below the Downloads folder without a link can be the item that was filed.
    if (!below || below->isEmpty() || !m_engine.safeDescendant(standardRoot, below->join(u'/')))
        return operations.fileExists(current) ? Outcome::identityChanged : Outcome::itemGone;
    const auto identity = operations.pathEntryIdentity(current);
    if (!identity)
        return Outcome::itemGone;
    if (*identity != request.itemIdentity)
        return Outcome::identityChanged;

    // The Downloads folder itself was checked with the access to it (and may well be a link); a
    // folder a deep run took the item from must still be a real folder directly inside it.
    const QString folder = PosixPath::standardized(request.originalFolder);
    if (folder == standardRoot)
        return std::nullopt;
    const auto pieces = PosixPath::componentsBelow(folder, standardRoot);
    if (!pieces || pieces->size() != 1)
        return Outcome::originalFolderGone;
    if (m_engine.containsSymbolicLink(standardRoot, *pieces))
        return Outcome::originalFolderIsLink;
    if (!operations.isDirectory(folder))
        return Outcome::originalFolderGone;
    return std::nullopt;
}

QString FilingReversal::freePath(const Request& request, bool& tookCollisionName) const
{
    const ArchiveFileOperations& operations = m_engine.operations();
    const QString folder = PosixPath::standardized(request.originalFolder);
    const QString wanted = PosixPath::appending(folder, request.originalName);
    tookCollisionName = operations.fileExists(wanted);
    if (!tookCollisionName)
        return wanted;
    const auto isTaken = [&](const QString& candidate) {
        return operations.fileExists(PosixPath::appending(folder, candidate));
    };
    return PosixPath::appending(folder, CollisionNameResolver::freeName(request.originalName, request.isFolder,
                                                                        operations.maximumNameBytes(folder), isTaken));
}

FilingReversal::Result FilingReversal::reverse(const Request& request, const QString& root, bool dryRun) const
{
    Result result;
    if (const auto refused = refusal(request, root)) {
        result.outcome = *refused;
        return result;
    }
    result.restoredPath = freePath(request, result.tookCollisionName);
    if (dryRun) {
        result.outcome = Outcome::wouldRestore;
        return result;
    }

    const ArchiveFileOperations& operations = m_engine.operations();
    const QString current = PosixPath::standardized(request.currentPath);
    // A plain file is held under its advisory lock until it is back, like any move of the engine.
    std::optional<HeldAdvisoryFileLock> lock;
    if (!request.isFolder) {
        lock = operations.lockFile(current);
        if (!lock) {
            result.errorMessage = inUseMessage(request.originalName);
            return result;
        }
        if (!lock->isHeldOn(current)) {
            result.outcome = Outcome::identityChanged;
            return result;
        }
        if (WriteLeaseProbe::probe(lock->descriptor()) == WriteLeaseProbe::Result::openElsewhere) {
            result.errorMessage = inUseMessage(request.originalName);
            return result;
        }
    }
    // The last look right before the rename.
    if (operations.pathEntryIdentity(current) != request.itemIdentity) {
        result.outcome = Outcome::identityChanged;
        return result;
    }
    if (auto moved = operations.moveItem(current, result.restoredPath); !moved) {
        result.errorMessage = moved.error();
        return result;
    }
    result.outcome = Outcome::restored;
    // Both folders changed; the move counts as done once both entries are on disk.
    const QString dayFolder = PosixPath::standardized(current.left(current.lastIndexOf(u'/')));
    for (const QString& folder : {PosixPath::standardized(request.originalFolder), dayFolder}) {
        if (auto synced = operations.syncFolder(folder); !synced && !result.errorMessage)
            result.errorMessage = ArchiveEngine::folderSyncWarningPrefix() + synced.error();
    }
    return result;
}

} // namespace quorvel
