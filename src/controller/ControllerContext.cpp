/*
 * Builds the context with its engine and recognizer each inside a named Actor. The record stores
 * are left null here, so hasRecordStores() is false until both the metadata and history stores are
 * set.
 */
#include "controller/ControllerContext.h"

namespace quorvel {

ControllerContext::ControllerContext(QSettings& settings, WallClock clock, ArchiveFileOperations engineOperations)
    : preferences(settings), clock(std::move(clock)),
      archiveEngine(std::make_unique<ArchiveEngine>(ArchiveCalendar::current(), std::move(engineOperations)),
                    QStringLiteral("ArchiveEngine")),
      extractedFolderRecognizer(std::make_unique<ExtractedFolderRecognizer>(),
                                QStringLiteral("ExtractedFolderRecognizer")),
      scanner(DownloadCandidatePolicy(DownloadCandidatePolicy::browserTemporarySuffixes()))
{
}

} // namespace quorvel
