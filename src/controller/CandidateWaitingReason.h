#pragma once

#include "platform/MonotonicClock.h"

#include <QDateTime>
#include <QString>

namespace quorvel::CandidateWaitingReason {

// The words the status command shows for a pending item.
[[nodiscard]] QString stillChanging();
[[nodiscard]] QString openElsewhere();
[[nodiscard]] QString lockedElsewhere();
[[nodiscard]] QString cannotOpen();
[[nodiscard]] QString paused();
[[nodiscard]] QString notOnboarded();
[[nodiscard]] QString notAFile();
[[nodiscard]] QString filing();
[[nodiscard]] QString awaitingBrowserDownload();

// "quiet for 1.2 of 2 s"; "still changing" when nothing has been quiet yet.
[[nodiscard]] QString quietFor(Uptime quiet, Uptime interval);
// "backing off until 2026-12-15T10:00:04" in local time.
[[nodiscard]] QString backingOffUntil(const QDateTime& moment);

} // namespace quorvel::CandidateWaitingReason
