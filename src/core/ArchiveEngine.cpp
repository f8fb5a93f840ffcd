#include "core/ArchiveEngine.h"

#include "core/CollisionNameResolver.h"
#include "core/DeferredFolderSyncs.h"
#include "core/HeldAdvisoryFileLock.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include "platform/WriteLeaseProbe.h"

#include <QCoreApplication>
#include <sys/stat.h>

#include <variant>

namespace quorvel {

QString ArchiveEngine::invalidRouteMessage()
{
    return QCoreApplication::translate("ArchiveEngine", "目标路径无效。");
}

QString ArchiveEngine::folderSyncWarningPrefix()
{
    return QCoreApplication::translate("ArchiveEngine", "已移动，但无法将目标目录写入磁盘：");
}

QString ArchiveEngine::unsafeSourceMessage()
{
    return QCoreApplication::translate("ArchiveEngine", "来源文件不在“下载”目录顶层或下一层安全路径中。");
}
namespace {

using Kind = ArchiveEngineError::Kind;

// The folder itself at `path` (its final component not followed); none for anything else.
std::optional<std::pair<dev_t, ino_t>> folderAt(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(PosixPath::encode(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::pair(info.st_dev, info.st_ino);
}

bool isLink(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(PosixPath::encode(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

ArchiveEngine::ArchiveEngine(ArchiveCalendar calendar, ArchiveFileOperations operations)
    : m_router(std::move(calendar)), m_operations(std::move(operations))
{
}

bool ArchiveEngine::isStrictDescendant(const QString& candidate, const QString& root)
{
    QString prefix = PosixPath::standardized(root);
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    return PosixPath::standardized(candidate).startsWith(prefix);
}

bool ArchiveEngine::containsSymbolicLink(const QString& base, const QStringList& components) const
{
    // lstat rather than an existence test that follows links, so a dangling link counts too.
    QString step = base;
    for (const QString& component : components) {
        step = PosixPath::appending(step, component);
        if (isLink(step))
            return true;
    }
    return false;
}

std::optional<QString> ArchiveEngine::safeDescendant(const QString& root, const QString& relativePath) const
{
    const QStringList pieces = relativePath.split(u'/');
    if (relativePath.isEmpty())
        return std::nullopt;
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == u"." || piece == u"..")
            return std::nullopt;
    }
    const QString standardRoot = PosixPath::standardized(root);
    QString candidate = standardRoot;
    for (const QString& piece : pieces)
        candidate = PosixPath::appending(candidate, piece);
    candidate = PosixPath::standardized(candidate);

    if (containsSymbolicLink(standardRoot, pieces) || !resolvesInsideRoot(standardRoot, candidate))
        return std::nullopt;
    return candidate;
}

QStringList ArchiveEngine::missingAncestorContainers(const QString& root, const QString& relativePath) const
{
    const QStringList pieces = relativePath.split(u'/', Qt::SkipEmptyParts);
    QStringList missing;
    if (pieces.size() < 2)
        return missing;
    QString step = PosixPath::standardized(root);
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        step = PosixPath::appending(step, pieces[i]);
        if (!m_operations.fileExists(step))
            missing.append(step);
    }
    return missing;
}

bool ArchiveEngine::isSafeFileSource(const QString& source, const QString& root, int maximumDepth) const
{
    const QString standardSource = PosixPath::standardized(source);
    const QString standardRoot = PosixPath::standardized(root);
    const auto remainder = PosixPath::componentsBelow(standardSource, standardRoot);
    if (!remainder || remainder->isEmpty() || remainder->size() > maximumDepth)
        return false;
    if (containsSymbolicLink(standardRoot, *remainder))
        return false;
    return resolvesInsideRoot(standardRoot, standardSource);
}

void ArchiveEngine::beginBatch(const QString& root)
{
    const QString standardRoot = PosixPath::standardized(root);
    m_batchRoot = BatchRoot{standardRoot, PosixPath::resolvingSymlinks(standardRoot), folderAt(standardRoot)};
}

void ArchiveEngine::endBatch()
{
    m_batchRoot.reset();
}

// With no link below the root, the candidate resolves to the root's own resolution followed by the
// same plain components, which lies inside the root by construction: resolving the candidate adds
// nothing then. What can still differ is the root itself. Outside a batch the root is resolved as the
// candidate is used, so nothing is left to compare; inside one, the root must still be the folder the
// batch began with, which one lstat tells, and anything else is resolved and compared in full.
bool ArchiveEngine::resolvesInsideRoot(const QString& standardRoot, const QString& candidate) const
{
    if (!m_batchRoot || m_batchRoot->standard != standardRoot)
        return true;
    if (m_batchRoot->folder && folderAt(standardRoot) == m_batchRoot->folder)
        return true;
    return isStrictDescendant(PosixPath::resolvingSymlinks(candidate), m_batchRoot->resolved);
}

std::expected<void, ArchiveEngineError>
ArchiveEngine::confirmDayFolder(const QString& root, const QString& relativePath, const QString& dayFolder) const
{
    const auto resolved = safeDescendant(root, relativePath);
    if (!resolved || PosixPath::standardized(*resolved) != PosixPath::standardized(dayFolder) ||
        !m_operations.isDirectory(dayFolder))
        return std::unexpected(ArchiveEngineError{Kind::unsafeDestination, dayFolder});
    return {};
}

std::expected<bool, QString> ArchiveEngine::createDayFolder(const QString& root, const QString& relativePath,
                                                            const QString& dayFolder,
                                                            const std::optional<ArchiveDay>& markedFor) const
{
    auto created = [&]() -> std::expected<bool, QString> {
        if (markedFor)
            return ManagedFolderCreator(m_operations).createChain(root, relativePath.split(u'/'), markedFor->encoded());
        const bool existed = m_operations.fileExists(dayFolder);
        if (auto made = m_operations.createDirectory(root, relativePath); !made)
            return std::unexpected(made.error());
        return !existed;
    }();
    if (!created) {
        // A level that stopped the walk because it became a link is reported as the unsafe route it is.
        const auto resolved = safeDescendant(root, relativePath);
        if (!resolved || PosixPath::standardized(*resolved) != PosixPath::standardized(dayFolder))
            return std::unexpected(ArchiveEngineError{Kind::unsafeDestination, dayFolder}.description());
        return created;
    }
    return created;
}

ArchiveFolderPreparationResult ArchiveEngine::prepareTargetFolder(const ArchiveDay& day, const ArchiveDay& reference,
                                                                  const QString& root) const
{
    const ArchiveRoute route = m_router.route(day, reference);
    const QString standardRoot = PosixPath::standardized(root);
    const QString relativePath = route.relativePath();

    ArchiveFolderPreparationResult result;
    result.sourceDay = day;
    result.relativeFolderPath = relativePath;

    const auto dayFolder = safeDescendant(standardRoot, relativePath);
    if (!dayFolder) {
        result.folderPath = standardRoot;
        result.errorMessage = invalidRouteMessage();
        return result;
    }
    result.folderPath = *dayFolder;

    // Set once the day folder is known to be one this call created (marked before it got its name).
    bool createdHere = false;
    const auto prepared = [&]() -> std::expected<void, QString> {
        if (m_operations.fileExists(*dayFolder) && !m_operations.isDirectory(*dayFolder))
            return std::unexpected(ArchiveEngineError{Kind::destinationIsNotDirectory, *dayFolder}.description());
        const auto created = createDayFolder(standardRoot, relativePath, *dayFolder, day);
        if (!created)
            return std::unexpected(created.error());
        createdHere = *created;
        if (auto confirmed = confirmDayFolder(standardRoot, relativePath, *dayFolder); !confirmed)
            return std::unexpected(confirmed.error().description());
        result.directoryIdentity = m_operations.directoryIdentity(*dayFolder);
        if (!result.directoryIdentity)
            return std::unexpected(ArchiveEngineError{Kind::directoryIdentityUnavailable, *dayFolder}.description());
        result.ownershipDateIdentifier =
            createdHere ? day.encoded() : QuorvelDirectoryOwnershipMarker::dateIdentifier(*dayFolder);
        return {};
    }();

    if (prepared) {
        result.wasCreated = createdHere;
        result.succeeded = true;
        return result;
    }
    // Leave no empty day folder of ours behind; containers and their markers stay.
    if (createdHere && m_operations.fileExists(*dayFolder)) {
        const auto contents = m_operations.directoryContents(*dayFolder);
        if (contents && contents->isEmpty())
            static_cast<void>(m_operations.removeItem(standardRoot, relativePath));
    }
    result.directoryIdentity.reset();
    result.ownershipDateIdentifier.reset();
    result.errorMessage = prepared.error();
    return result;
}

bool ArchiveEngine::discardPreparedTargetFolderIfEmpty(const ArchiveFolderPreparationResult& preparation,
                                                       const QString& root) const
{
    if (!preparation.succeeded || !preparation.wasCreated || !preparation.directoryIdentity)
        return false;
    const auto resolved = safeDescendant(PosixPath::standardized(root), preparation.relativeFolderPath);
    if (!resolved || *resolved != PosixPath::standardized(preparation.folderPath))
        return false;
    if (m_operations.directoryIdentity(*resolved) != preparation.directoryIdentity)
        return false;
    const auto contents = m_operations.directoryContents(*resolved);
    if (!contents || !contents->isEmpty())
        return false;
    return m_operations.removeItem(PosixPath::standardized(root), preparation.relativeFolderPath).has_value();
}

ArchiveFileMoveResult ArchiveEngine::moveFile(const QString& source, const ArchiveDay& sourceDay,
                                              const ArchiveDay& reference, const QString& root,
                                              const std::optional<QString>& expectedSourceIdentity,
                                              const std::optional<QString>& expectedTargetDirectoryIdentity,
                                              DeferredFolderSyncs* deferredSyncs) const
{
    return moveItem(source, sourceDay, reference, root, expectedSourceIdentity, expectedTargetDirectoryIdentity,
                    nullptr, deferredSyncs);
}

ArchiveFileMoveResult ArchiveEngine::moveItem(const QString& source, const ArchiveDay& sourceDay,
                                              const ArchiveDay& reference, const QString& root,
                                              const std::optional<QString>& expectedSourceIdentity,
                                              const std::optional<QString>& expectedTargetDirectoryIdentity,
                                              const FolderMoveHoldAcquirer* folderHold,
                                              DeferredFolderSyncs* deferredSyncs) const
{
    const ArchiveRoute route = m_router.route(sourceDay, reference);
    const QString standardRoot = PosixPath::standardized(root);
    const QString relativePath = route.relativePath();
    const bool isFolder = folderHold != nullptr;

    ArchiveFileMoveResult result;
    result.sourcePath = source;
    result.destinationPath = standardRoot;
    result.sourceDay = sourceDay;
    result.relativeFolderPath = relativePath;

    if (!isSafeFileSource(source, standardRoot, isFolder ? 1 : 2)) {
        result.errorMessage = unsafeSourceMessage();
        return result;
    }
    const auto dayFolder = safeDescendant(standardRoot, relativePath);
    if (!dayFolder) {
        result.errorMessage = invalidRouteMessage();
        return result;
    }

    const QString standardSource = PosixPath::standardized(source);
    const QString name = PosixPath::lastComponent(standardSource);
    QString destination = PosixPath::appending(*dayFolder, name);
    const bool alreadyInPlace = destination == standardSource;
    if (alreadyInPlace) {
        destination = standardSource;
    } else if (m_operations.fileExists(destination)) {
        const auto isTaken = [&](const QString& candidate) {
            return m_operations.fileExists(PosixPath::appending(*dayFolder, candidate));
        };
        const int nameLimit = m_operations.maximumNameBytes(*dayFolder);
        destination =
            PosixPath::appending(*dayFolder, CollisionNameResolver::freeName(name, isFolder, nameLimit, isTaken));
    }
    result.destinationPath = destination;

    const auto moved = [&]() -> std::expected<void, QString> {
        if (auto created = createDayFolder(standardRoot, relativePath, *dayFolder, std::nullopt); !created)
            return std::unexpected(created.error());
        if (auto confirmed = confirmDayFolder(standardRoot, relativePath, *dayFolder); !confirmed)
            return std::unexpected(confirmed.error().description());
        if (expectedTargetDirectoryIdentity &&
            m_operations.directoryIdentity(*dayFolder) != expectedTargetDirectoryIdentity)
            return std::unexpected(ArchiveEngineError{Kind::destinationIdentityChanged, *dayFolder}.description());

        // Held until the end of the move; keeps cooperating writers out.
        std::variant<std::monostate, HeldAdvisoryFileLock, std::unique_ptr<ArchiveMoveHold>> hold;
        if (isFolder) {
            auto guard = (*folderHold)(standardRoot);
            if (!guard)
                return std::unexpected(guard.error());
            hold = std::move(*guard);
        } else {
            auto lock = m_operations.lockFile(standardSource);
            if (!lock)
                return std::unexpected(ArchiveEngineError{Kind::sourceIsBusy, standardSource}.description());
            hold = std::move(*lock);
        }

        if (expectedSourceIdentity && m_operations.itemIdentity(standardSource) != expectedSourceIdentity)
            return std::unexpected(ArchiveEngineError{Kind::sourceIdentityChanged, standardSource}.description());
        // Last checks before the rename: the name must still lead to the file the lock is held on, and
        // nobody may have opened it since it was found unused (a writer need not take a flock). The
        // lease probe runs on the held descriptor: another of ours would count as an opener itself.
        if (const auto* lock = std::get_if<HeldAdvisoryFileLock>(&hold)) {
            if (!lock->isHeldOn(standardSource))
                return std::unexpected(ArchiveEngineError{Kind::sourceIdentityChanged, standardSource}.description());
            if (WriteLeaseProbe::probe(lock->descriptor()) == WriteLeaseProbe::Result::openElsewhere)
                return std::unexpected(ArchiveEngineError{Kind::sourceIsBusy, standardSource}.description());
        }
        if (alreadyInPlace)
            return {};
        // Never replaces: a name that appeared since the collision check makes the move fail.
        return m_operations.moveItem(standardSource, destination);
    }();

    if (!moved) {
        result.errorMessage = moved.error();
        return result;
    }
    result.succeeded = true;
    // The move is reported done only once the day folder's new entry is on disk. A failed sync does
    // not undo the move: the item is in the day folder now, so the result stays a success and only
    // carries the warning that a power loss might still take the rename back.
    if (!alreadyInPlace && deferredSyncs) {
        deferredSyncs->note(*dayFolder);
    } else if (!alreadyInPlace) {
        if (auto synced = m_operations.syncFolder(*dayFolder); !synced)
            result.errorMessage = folderSyncWarningPrefix() + synced.error();
    }
    return result;
}

} // namespace quorvel
