#pragma once

#include "platform/MonotonicClock.h"

#include <QDateTime>
#include <QString>

namespace quorvel::CandidateWaitingReason {

// The words the status command shows for a pending item.
inline const QString stillChanging = QStringLiteral("still changing");
inline const QString openElsewhere = QStringLiteral("open by another process");
inline const QString lockedElsewhere = QStringLiteral("locked by another process");
inline const QString cannotOpen = QStringLiteral("cannot be opened");
inline const QString paused = QStringLiteral("paused");
inline const QString notOnboarded = QStringLiteral("not yet onboarded");
inline const QString notAFile = QStringLiteral("no longer a plain file");
inline const QString filing = QStringLiteral("being filed");
inline const QString awaitingBrowserDownload = QStringLiteral("waiting for the browser's download to finish");

// "quiet for 1.2 of 2 s"; "still changing" when nothing has been quiet yet.
[[nodiscard]] QString quietFor(Uptime quiet, Uptime interval);
// "backing off until 2026-12-15T10:00:04" in local time.
[[nodiscard]] QString backingOffUntil(const QDateTime& moment);

} // namespace quorvel::CandidateWaitingReason
