#pragma once

#include "core/ArchiveCalendar.h"
#include "core/ArchiveDay.h"

#include <QDateTime>

#include <optional>

namespace quorvel {

// The day of a file that was already there: its creation date, else its modification date.
class ExistingFileDateResolver
{
public:
    explicit ExistingFileDateResolver(ArchiveCalendar calendar) : m_calendar(std::move(calendar)) {}

    [[nodiscard]] const ArchiveCalendar& calendar() const { return m_calendar; }

    [[nodiscard]] std::optional<ArchiveDay> archiveDay(const std::optional<QDateTime>& creationDate,
                                                       const std::optional<QDateTime>& modificationDate) const;

    // What an attempt reports when a file has neither date.
    [[nodiscard]] static QString missingDatesMessage();

private:
    ArchiveCalendar m_calendar;
};

} // namespace quorvel
