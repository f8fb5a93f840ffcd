#include "core/ArchivePathRouter.h"

#include <cstdlib>
#include <limits>

namespace quorvel {

ArchiveRoute ArchivePathRouter::route(const ArchiveDay& day, const ArchiveDay& reference) const
{
    // The year test comes first: late December seen from early January goes to the year layout.
    if (day.year != reference.year)
        return {
            day, ArchiveHierarchy::yearMonthAndDay, {yearFolderName(day), monthFolderName(day), dayFolderName(day)}};
    if (naturalDayDistance(day, reference) > recentDayDistance)
        return {day, ArchiveHierarchy::monthAndDay, {monthFolderName(day), dayFolderName(day)}};
    return {day, ArchiveHierarchy::recentDay, {dayFolderName(day)}};
}

qint64 ArchivePathRouter::naturalDayDistance(const ArchiveDay& from, const ArchiveDay& to) const
{
    const QDate first = from.date();
    const QDate second = to.date();
    if (!first.isValid() || !second.isValid())
        return std::numeric_limits<qint64>::max();
    // Whole days between the two starts of day in the calendar's zone; a day shortened or
    // lengthened by a daylight-saving change still counts as one.
    const QDateTime firstStart = m_calendar.startOfDay(first);
    const QDateTime secondStart = m_calendar.startOfDay(second);
    if (!firstStart.isValid() || !secondStart.isValid())
        return std::numeric_limits<qint64>::max();
    return std::llabs(m_calendar.dateOf(firstStart).daysTo(m_calendar.dateOf(secondStart)));
}

QString ArchivePathRouter::dayFolderName(const ArchiveDay& day)
{
    return QStringLiteral("Day ") + day.encoded();
}

QString ArchivePathRouter::monthFolderName(const ArchiveDay& day)
{
    return QStringLiteral("Month ") + day.yearComponent() + u'-' + day.monthComponent();
}

QString ArchivePathRouter::yearFolderName(const ArchiveDay& day)
{
    return QStringLiteral("Year ") + day.yearComponent();
}

} // namespace quorvel
