#include "controller/CandidateWaitingReason.h"

#include <chrono>
#include <cmath>

namespace quorvel::CandidateWaitingReason {

QString quietFor(Uptime quiet, Uptime interval)
{
    if (quiet <= Uptime::zero())
        return stillChanging;
    using Seconds = std::chrono::duration<double>;
    // Truncated to a tenth, so an item short of the interval never reads as having reached it.
    const double tenths = std::floor(Seconds(quiet).count() * 10.0) / 10.0;
    return QStringLiteral("quiet for %1 of %2 s")
        .arg(QString::number(tenths, 'f', 1))
        .arg(QString::number(Seconds(interval).count(), 'g', 3));
}

QString backingOffUntil(const QDateTime& moment)
{
    return QStringLiteral("backing off until ") + moment.toLocalTime().toString(Qt::ISODate);
}

} // namespace quorvel::CandidateWaitingReason
