#include "controller/ExistingFileDateResolver.h"

namespace quorvel {

std::optional<ArchiveDay> ExistingFileDateResolver::archiveDay(const std::optional<QDateTime>& creationDate,
                                                               const std::optional<QDateTime>& modificationDate) const
{
    if (creationDate)
        return ArchiveDay::fromDate(*creationDate, m_calendar);
    if (modificationDate)
        return ArchiveDay::fromDate(*modificationDate, m_calendar);
    return std::nullopt;
}

} // namespace quorvel
