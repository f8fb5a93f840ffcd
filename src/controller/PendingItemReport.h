#pragma once

#include "controller/CandidateOrigin.h"

#include <QString>

namespace quorvel {

// One pending item and why it is not filed yet, in words for the status command.
struct PendingItemReport
{
    QString path;
    CandidateOrigin origin = CandidateOrigin::runtimeDownload;
    // "still changing", "open by another process", "locked by another process",
    // "quiet for 1.2 of 2 s", "backing off until 2026-12-15T10:00:04" and the like.
    QString waitingReason;

    friend bool operator==(const PendingItemReport&, const PendingItemReport&) = default;
};

} // namespace quorvel
