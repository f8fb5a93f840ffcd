#pragma once

#include "monitoring/FileChangeKind.h"

#include <QDateTime>
#include <QString>

namespace quorvel {

// One burst of changes of a watched folder, as delivered to a DirectoryEventMonitor's handler.
struct DirectoryChangeEvent
{
    QString directoryURL;  // the watched folder, standardised
    FileChangeKinds flags; // every kind pending since the previous delivery; never empty
    QDateTime observedAt;  // wall clock when the monitor received it

    // After these kinds the watch no longer follows the folder at its path.
    [[nodiscard]] bool requiresRearm() const
    {
        return flags.testAnyFlags(FileChangeKind::delete_ | FileChangeKind::rename | FileChangeKind::revoke);
    }
};

} // namespace quorvel
