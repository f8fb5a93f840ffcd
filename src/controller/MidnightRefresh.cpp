#include "controller/MidnightRefresh.h"

#include <algorithm>

namespace quorvel {

QDateTime midnightRefreshMoment(const QDateTime& dayReference, const QDateTime& now, const QTimeZone& zone)
{
    using std::chrono::milliseconds;
    // The next date's own start, not today's start plus a day: after a day that began late (a
    // transition at midnight) the wall time of today's start would carry over to tomorrow.
    QDateTime nextDay;
    if (zone.isValid())
        nextDay = dayReference.toTimeZone(zone).date().addDays(1).startOfDay(zone);
    if (!nextDay.isValid())
        nextDay = dayReference.addSecs(24 * 60 * 60);

    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 dueMs = nextDay.toMSecsSinceEpoch() + milliseconds(midnightRefreshMargin).count();
    const qint64 earliestMs = nowMs + milliseconds(midnightRefreshMinimumDelay).count();
    return QDateTime::fromMSecsSinceEpoch(std::max(dueMs, earliestMs), QTimeZone::utc());
}

} // namespace quorvel
