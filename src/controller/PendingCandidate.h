#pragma once

#include "controller/CandidateOrigin.h"
#include "controller/ExistingFileOrganizationScope.h"
#include "core/TopLevelFileSnapshot.h"
#include "extraction/ExtractedFolderEvidence.h"
#include "extraction/ExtractedFolderFinalization.h"
#include "monitoring/FileFinalizationMonitor.h"
#include "monitoring/FileFinalizationTracker.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// One item waiting to be filed. Copies share the file's monitor, so a candidate taken out of the
// pending map and stored back keeps watching the same file.
struct PendingCandidate
{
    TopLevelFileSnapshot snapshot; // as last seen; replaced at every processing attempt
    FileFinalizationTracker finalization;
    std::shared_ptr<FileFinalizationMonitor> finalizationMonitor; // a file's; none for a folder
    CandidateOrigin origin = CandidateOrigin::runtimeDownload;
    std::optional<ExtractedFolderEvidence> extractedFolder; // present exactly for an extracted folder
    std::optional<ExtractedFolderFinalization> folderFinalization;
    ExistingFileOrganizationScope organizationScope = ExistingFileOrganizationScope::topLevel;
    int failureCount = 0;
    QDateTime nextMoveAttempt; // invalid: no back-off (the distant past)
    QString waitingReason;     // why it waited at its last look, for the status command

    [[nodiscard]] bool isFolder() const { return extractedFolder.has_value(); }
    void stopMonitor() const
    {
        if (finalizationMonitor)
            finalizationMonitor->stop();
    }
};

} // namespace quorvel
