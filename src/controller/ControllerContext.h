#pragma once

#include "controller/ControllerPreferences.h"
#include "controller/ControllerState.h"
#include "controller/WallClock.h"
#include "core/Actor.h"
#include "core/ArchiveEngine.h"
#include "core/FileCandidateScanner.h"
#include "extraction/ExtractedFolderRecognizer.h"
#include "monitoring/InotifyHub.h"
#include "platform/FileTimestamp.h"
#include "platform/MonotonicClock.h"
#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// What every concern of the controller shares. The hub is declared before every owner of a
// monitor, so it is created before and destroyed after all of them.
struct ControllerContext
{
    ControllerContext(QSettings& settings, WallClock clock,
                      ArchiveFileOperations engineOperations = ArchiveFileOperations::live());

    [[nodiscard]] bool hasRecordStores() const { return metadataStore && historyStore; }
    // The organisation calendar in the time zone of this moment (it may change while running).
    [[nodiscard]] static ArchiveCalendar calendar() { return ArchiveCalendar::current(); }
    // Work begun under an older generation is discarded when it comes back.
    void invalidateAutomaticWork() { ++automaticOrganizationGeneration; }

    ControllerPreferences preferences;
    WallClock clock;
    // The system uptime that quiet intervals are measured on; tests step it instead of sleeping.
    UptimeSource uptime = monotonicUptime;
    // The kernel's clock, which stamps file times: how long ago a file last changed.
    std::function<FileTimestamp()> fileSystemNow = FileTimestamp::now;
    ControllerState state;
    InotifyHub inotifyHub;

    std::unique_ptr<Actor<LocalMetadataStore>> metadataStore;
    std::unique_ptr<Actor<HistoryStore>> historyStore;
    std::unique_ptr<Actor<DownloadsIndexStore>> downloadsIndexStore;
    Actor<ArchiveEngine> archiveEngine;
    Actor<ExtractedFolderRecognizer> extractedFolderRecognizer;
    FileCandidateScanner scanner;

    // The authorised folder, standardised; absent without access.
    std::optional<QString> downloadsPath;
    qint64 automaticOrganizationGeneration = 0;
};

} // namespace quorvel
