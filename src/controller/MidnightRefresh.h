#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <chrono>

namespace quorvel {

// After the start of the next day, the refresh waits this much longer so that "today" is already
// the new day when it runs...
inline constexpr std::chrono::milliseconds midnightRefreshMargin{250};
// ...and never comes sooner than this, so a late or repeated computation cannot spin.
inline constexpr std::chrono::milliseconds midnightRefreshMinimumDelay{1000};

// The absolute moment of the refresh that follows the day of `dayReference` in `zone`: the first
// moment of the next day (which need not be midnight) plus the margin, at least the minimum delay
// after `now`. `now` is a reading taken after `dayReference`, normally the same instant. Should
// the zone give no next day, the day is taken as 24 hours long. Returned in UTC.
[[nodiscard]] QDateTime midnightRefreshMoment(const QDateTime& dayReference, const QDateTime& now,
                                              const QTimeZone& zone);

[[nodiscard]] inline QDateTime midnightRefreshMoment(const QDateTime& now, const QTimeZone& zone)
{
    return midnightRefreshMoment(now, now, zone);
}

} // namespace quorvel
