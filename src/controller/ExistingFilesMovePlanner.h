#pragma once

#include "controller/ExistingFilesMovePlan.h"
#include "core/ArchiveCalendar.h"
#include "core/ArchiveDay.h"
#include "core/ManagedDayFolder.h"
#include "core/TopLevelFileSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace quorvel {

class ArchiveEngine;

// Works out, without changing anything, where the engine would put each item of a manual run:
// the day from the item's own dates, the folder chain of that day seen from today, the engine's
// own checks of that day folder against the day's record (links, type, markers, ownership), the
// folders that would be created and the collision-free name. Items earlier in the list take their
// names first, as the engine's moves would one after the other.
class ExistingFilesMovePlanner
{
public:
    // How long a file must stay unchanged before it counts as final.
    static constexpr qint64 quietIntervalMilliseconds = 2000;

    // `managedFolders`: the stored day folder records.
    ExistingFilesMovePlanner(const ArchiveEngine& engine, QString root, QDateTime now, ArchiveCalendar calendar,
                             QList<ManagedDayFolder> managedFolders);

    [[nodiscard]] ExistingFilesMovePlan plan(const QList<TopLevelFileSnapshot>& items) const;

private:
    [[nodiscard]] PlannedMove planOne(const TopLevelFileSnapshot& item,
                                      QHash<QString, QSet<QString>>& namesTaken) const;
    [[nodiscard]] std::optional<QString> waitingReason(const TopLevelFileSnapshot& item) const;

    const ArchiveEngine& m_engine;
    QString m_root;
    QDateTime m_now;
    ArchiveCalendar m_calendar;
    QList<ManagedDayFolder> m_managedFolders;
};

} // namespace quorvel
