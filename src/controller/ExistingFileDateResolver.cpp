/*
 * Picks the day for a file that was already there, the creation date winning over the modification
 * date, and supplies the text for the case where both are missing.
 */
#include "controller/ExistingFileDateResolver.h"

#include <QCoreApplication>

namespace quorvel {

QString ExistingFileDateResolver::missingDatesMessage()
{
    return QCoreApplication::translate("ExistingFileDateResolver", "无法读取文件创建日期或修改日期。");
}

std::optional<ArchiveDay> ExistingFileDateResolver::archiveDay(const std::optional<QDateTime>& creationDate,
                                                               const std::optional<QDateTime>& modificationDate) const
{
    if (creationDate)
        return ArchiveDay::fromDate(*creationDate, m_calendar);
    if (modificationDate)
        return ArchiveDay::fromDate(*modificationDate, m_calendar);
    // No day is made up: the planner turns this into a failure.
    return std::nullopt;
}

} // namespace quorvel
