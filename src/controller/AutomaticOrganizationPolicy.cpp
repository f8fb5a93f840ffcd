/*
 * Finds the day an item is filed under, or none when it is not due.
 */
#include "controller/AutomaticOrganizationPolicy.h"

#include "core/TopLevelFileSnapshot.h"

namespace quorvel {

std::optional<ArchiveDay> AutomaticOrganizationPolicy::sourceDay(const TopLevelFileSnapshot& snapshot, bool isBaseline,
                                                                 const QDateTime& now) const
{
    if (!m_delayed) {
        if (isBaseline)
            return std::nullopt;
        return ArchiveDay::fromDate(now, m_calendar);
    }
    // The first date present wins, even if a later one in the chain is older.
    const std::optional<QDateTime>& first = snapshot.addedToDirectoryDate ? snapshot.addedToDirectoryDate
                                            : snapshot.creationDate       ? snapshot.creationDate
                                                                          : snapshot.modificationDate;
    if (!first)
        return std::nullopt;
    const QDateTime startOfToday = m_calendar.startOfDay(m_calendar.dateOf(now));
    // With now on 5 May at 09:00, an item from 4 May 23:59 is due under 4 May; one from 5 May
    // 00:00 waits.
    if (!(*first < startOfToday))
        return std::nullopt;
    return ArchiveDay::fromDate(*first, m_calendar);
}

} // namespace quorvel
