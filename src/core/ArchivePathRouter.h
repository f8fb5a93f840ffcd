#pragma once

#include "core/ArchiveCalendar.h"
#include "core/ArchiveRoute.h"

namespace quorvel {

// Maps a day to its folder chain, seen from a reference day (today): recent days sit at the top
// level, older days of the reference's year in a month folder, other years in year/month folders.
class ArchivePathRouter
{
public:
    // Days at most this far from the reference (either direction) count as recent.
    static constexpr qint64 recentDayDistance = 14;

    explicit ArchivePathRouter(ArchiveCalendar calendar = ArchiveCalendar::current()) : m_calendar(std::move(calendar))
    {
    }

    [[nodiscard]] ArchiveRoute route(const ArchiveDay& day, const ArchiveDay& reference) const;
    // Absolute number of calendar days between the two; the largest value when either is no date.
    [[nodiscard]] qint64 naturalDayDistance(const ArchiveDay& from, const ArchiveDay& to) const;

    [[nodiscard]] static QString dayFolderName(const ArchiveDay& day);
    [[nodiscard]] static QString monthFolderName(const ArchiveDay& day);
    [[nodiscard]] static QString yearFolderName(const ArchiveDay& day);

    [[nodiscard]] const ArchiveCalendar& calendar() const { return m_calendar; }

private:
    ArchiveCalendar m_calendar;
};

} // namespace quorvel
