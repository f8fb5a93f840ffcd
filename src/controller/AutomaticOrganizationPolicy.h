#pragma once

#include "core/ArchiveCalendar.h"
#include "core/ArchiveDay.h"

#include <optional>

namespace quorvel {

struct TopLevelFileSnapshot;

// The day under which a new download is filed, in immediate or delayed organisation.
// Built afresh for every decision from the current setting and the organisation calendar.
class AutomaticOrganizationPolicy
{
public:
    AutomaticOrganizationPolicy(bool delayed, ArchiveCalendar calendar)
        : m_delayed(delayed), m_calendar(std::move(calendar))
    {
    }

    [[nodiscard]] bool delayed() const { return m_delayed; }
    [[nodiscard]] const ArchiveCalendar& calendar() const { return m_calendar; }

    // Immediate: today, unless the item was already there (baseline). Delayed: the day of the
    // item's first known date when that lies before today; items of today wait. Absent: not now.
    [[nodiscard]] std::optional<ArchiveDay> sourceDay(const TopLevelFileSnapshot& snapshot, bool isBaseline,
                                                      const QDateTime& now) const;

private:
    bool m_delayed;
    ArchiveCalendar m_calendar;
};

} // namespace quorvel
