/*
 * Supplies the short translated texts that say why a pending item is not yet handled. The
 * functions keep no state and look the text up on each call, so a translator installed later takes
 * effect from the next call. The fixed reasons are plain lookups; only the quiet time and the
 * back-off moment are formatted from arguments.
 */
#include "controller/CandidateWaitingReason.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>

namespace quorvel::CandidateWaitingReason {

QString stillChanging()
{
    return QCoreApplication::translate("CandidateWaitingReason", "still changing");
}

QString openElsewhere()
{
    return QCoreApplication::translate("CandidateWaitingReason", "open by another process");
}

QString lockedElsewhere()
{
    return QCoreApplication::translate("CandidateWaitingReason", "locked by another process");
}

QString cannotOpen()
{
    return QCoreApplication::translate("CandidateWaitingReason", "cannot be opened");
}

QString paused()
{
    return QCoreApplication::translate("CandidateWaitingReason", "paused");
}

QString notOnboarded()
{
    return QCoreApplication::translate("CandidateWaitingReason", "not yet onboarded");
}

QString notAFile()
{
    return QCoreApplication::translate("CandidateWaitingReason", "no longer a plain file");
}

QString filing()
{
    return QCoreApplication::translate("CandidateWaitingReason", "being filed");
}

QString awaitingBrowserDownload()
{
    return QCoreApplication::translate("CandidateWaitingReason", "waiting for the browser's download to finish");
}

QString quietFor(Uptime quiet, Uptime interval)
{
    // A zero or negative quiet time gets the plain wording, so no "quiet for 0.0" or negative
    // figure comes from this case.
    if (quiet <= Uptime::zero())
        return stillChanging();
    using Seconds = std::chrono::duration<double>;
    // Truncated to a tenth, so an item short of the interval never reads as having reached it.
    const double tenths = std::floor(Seconds(quiet).count() * 10.0) / 10.0;
    // With 1.97 s of 2 s, floor(19.7) / 10 gives "1.9", where rounding would show "2.0". The
    // interval drops trailing zeros: "2", "2.5".
    return QCoreApplication::translate("CandidateWaitingReason", "quiet for %1 of %2 s")
        .arg(QString::number(tenths, 'f', 1))
        .arg(QString::number(Seconds(interval).count(), 'g', 3));
}

QString backingOffUntil(const QDateTime& moment)
{
    return QCoreApplication::translate("CandidateWaitingReason", "backing off until %1")
        .arg(moment.toLocalTime().toString(Qt::ISODate));
}

} // namespace quorvel::CandidateWaitingReason
