#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace quorvel {

// The Gregorian calendar in one time zone: how instants become calendar days.
// Injected everywhere a date turns into a day so tests need no real midnight.
class ArchiveCalendar
{
public:
    ArchiveCalendar() : ArchiveCalendar(QTimeZone::systemTimeZone()) {}
    // A system without zone data (no tzdata) gives no valid zone; the C library then keeps UTC,
    // and so does the calendar, so every instant still has a day and no folder is ever named
    // after an invalid date.
    explicit ArchiveCalendar(QTimeZone timeZone)
        : m_timeZone(timeZone.isValid() ? std::move(timeZone) : QTimeZone::utc())
    {
    }

    // The calendar of the system's current time zone.
    [[nodiscard]] static ArchiveCalendar current() { return ArchiveCalendar(); }

    [[nodiscard]] const QTimeZone& timeZone() const { return m_timeZone; }
    [[nodiscard]] QDate dateOf(const QDateTime& instant) const { return instant.toTimeZone(m_timeZone).date(); }
    [[nodiscard]] QDateTime startOfDay(QDate date) const { return date.startOfDay(m_timeZone); }
    [[nodiscard]] QDateTime startOfNextDay(QDate date) const { return date.addDays(1).startOfDay(m_timeZone); }

    friend bool operator==(const ArchiveCalendar& a, const ArchiveCalendar& b) { return a.m_timeZone == b.m_timeZone; }

private:
    QTimeZone m_timeZone;
};

} // namespace quorvel
