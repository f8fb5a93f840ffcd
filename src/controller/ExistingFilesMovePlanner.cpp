/*
 * Simulates a manual run item by item, without moving anything, and renders the outcome as text.
 * plan() walks the items in order and passes one table of names already given out, keyed by target
 * folder, to each planOne() call. That call settles the waiting reason first, then the day, the
 * engine's refusal, the folder chain and finally the free name. A missing day or a refusal ends
 * the item early, so it takes no name and later items can still have it.
 */
#include "controller/ExistingFilesMovePlanner.h"

#include "controller/CandidateWaitingReason.h"
#include "controller/ExistingFileDateResolver.h"
#include "core/ArchiveEngine.h"
#include "core/ArchiveFileOperations.h"
#include "core/ArchivePathRouter.h"
#include "core/CollisionNameResolver.h"
#include "core/HeldAdvisoryFileLock.h"
#include "platform/PosixPath.h"
#include "platform/WriteLeaseProbe.h"

#include <QCoreApplication>

namespace quorvel {

// Waiting reason and failure are independent: a file changed a second ago whose day folder is
// refused shows both. An empty plan gives an empty string.
QString ExistingFilesMovePlan::text() const
{
    QString lines;
    for (const PlannedMove& move : moves) {
        lines += move.sourcePath;
        if (move.destinationPath)
            lines += QStringLiteral(" → ") + *move.destinationPath;
        if (!move.foldersToCreate.isEmpty())
            lines += QCoreApplication::translate("ExistingFilesMovePlan", " (creates %1)")
                         .arg(move.foldersToCreate.join(QStringLiteral(", ")));
        if (move.waitingReason)
            lines += QCoreApplication::translate("ExistingFilesMovePlan", " [waits: %1]").arg(*move.waitingReason);
        if (move.failure)
            lines += QCoreApplication::translate("ExistingFilesMovePlan", " [fails: %1]").arg(*move.failure);
        lines += u'\n';
    }
    return lines;
}

ExistingFilesMovePlanner::ExistingFilesMovePlanner(const ArchiveEngine& engine, QString root, QDateTime now,
                                                   ArchiveCalendar calendar, QList<ManagedDayFolder> managedFolders)
    : m_engine(engine), m_root(PosixPath::standardized(root)), m_now(std::move(now)), m_calendar(std::move(calendar)),
      m_managedFolders(std::move(managedFolders))
{
}

ExistingFilesMovePlan ExistingFilesMovePlanner::plan(const QList<TopLevelFileSnapshot>& items) const
{
    // Names given to earlier items, per day folder: the engine would have moved them there by then.
    QHash<QString, QSet<QString>> namesTaken;
    ExistingFilesMovePlan result;
    for (const TopLevelFileSnapshot& item : items)
        result.moves.append(planOne(item, namesTaken));
    return result;
}

PlannedMove ExistingFilesMovePlanner::planOne(const TopLevelFileSnapshot& item,
                                              QHash<QString, QSet<QString>>& namesTaken) const
{
    const ArchiveFileOperations& operations = m_engine.operations();
    PlannedMove move;
    move.sourcePath = PosixPath::standardized(item.url);
    move.isFolder = item.isDirectory;
    move.waitingReason = waitingReason(item);

    const auto day = ExistingFileDateResolver(m_calendar).archiveDay(item.creationDate, item.modificationDate);
    if (!day) {
        move.failure = ExistingFileDateResolver::missingDatesMessage();
        return move;
    }
    const ArchiveDay today = ArchiveDay::fromDate(m_now, m_calendar);
    if (const auto refusal = m_engine.targetRefusal(*day, today, m_root, m_managedFolders)) {
        move.failure = refusal;
        return move;
    }
    const ArchiveRoute route = ArchivePathRouter(m_calendar).route(*day, today);

    QString folder = m_root;
    QString deepestExisting = m_root;
    // After the first missing folder each deeper one counts as missing too, which keeps the list
    // free of gaps. With components a, b, c and only a on disk, deepestExisting ends at root/a and
    // the list holds root/a/b and root/a/b/c.
    for (const QString& component : route.pathComponents) {
        folder = PosixPath::appending(folder, component);
        if (operations.isDirectory(folder) && move.foldersToCreate.isEmpty())
            deepestExisting = folder;
        else
            move.foldersToCreate.append(folder);
    }

    const QString name = PosixPath::lastComponent(move.sourcePath);
    QSet<QString>& taken = namesTaken[folder];
    // Looks at the plan as well as the disk. If two subfolders each hold x.txt, the first item
    // keeps that name and the second finds it in the set, although no such file is in the target
    // folder yet.
    const auto isTaken = [&](const QString& candidate) {
        return taken.contains(candidate) || operations.fileExists(PosixPath::appending(folder, candidate));
    };
    QString chosen = name;
    if (PosixPath::appending(folder, name) == move.sourcePath) {
        // Already where it belongs: the engine leaves it in place.
    } else if (isTaken(name)) {
        // A folder that does not exist yet gets the limit of the file system it would be made on.
        const int nameLimit = operations.maximumNameBytes(deepestExisting);
        chosen = CollisionNameResolver::freeName(name, item.isDirectory, nameLimit, isTaken);
    }
    taken.insert(chosen);
    move.destinationPath = PosixPath::appending(folder, chosen);
    return move;
}

std::optional<QString> ExistingFilesMovePlanner::waitingReason(const TopLevelFileSnapshot& item) const
{
    // A folder's finality is its whole tree staying unchanged, which only watching can tell.
    if (item.isDirectory)
        return std::nullopt;
    // Age is measured against the fixed m_now: 1999 ms waits, 2000 ms passes, and a date in the
    // future gives a negative age and waits. Without a modification date this test is skipped.
    if (item.modificationDate && item.modificationDate->msecsTo(m_now) < quietIntervalMilliseconds)
        return CandidateWaitingReason::stillChanging();
    const auto lock = HeldAdvisoryFileLock::acquire(item.url);
    if (!lock)
        return CandidateWaitingReason::lockedElsewhere();
    // Only openElsewhere makes the file wait; every other probe result lets it through.
    if (WriteLeaseProbe::probe(lock->descriptor()) == WriteLeaseProbe::Result::openElsewhere)
        return CandidateWaitingReason::openElsewhere();
    return std::nullopt;
}

} // namespace quorvel
