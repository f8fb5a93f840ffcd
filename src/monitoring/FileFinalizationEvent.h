#pragma once

#include "monitoring/FileChangeKind.h"
#include "platform/MonotonicClock.h"

#include <QDateTime>
#include <QString>

namespace quorvel {

// One burst of activity of a file that is still pending, as delivered to a FileFinalizationMonitor's
// handler.
struct FileFinalizationEvent
{
    QString fileURL;         // the watched file, standardised
    FileChangeKinds flags;   // every kind pending since the previous delivery; never empty
    QDateTime observedAt;    // wall clock when the monitor received it
    Uptime observedUptime{}; // system uptime when the monitor received it

    // The file went away or became inaccessible: the monitor will never report quiet again.
    [[nodiscard]] bool invalidatesMonitor() const
    {
        return flags.testAnyFlags(FileChangeKind::delete_ | FileChangeKind::revoke);
    }
};

} // namespace quorvel
