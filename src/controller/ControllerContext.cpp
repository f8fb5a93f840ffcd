#include "controller/ControllerContext.h"

namespace quorvel {

ControllerContext::ControllerContext(QSettings& settings, WallClock clock)
    : preferences(settings), clock(std::move(clock)),
      archiveEngine(std::make_unique<ArchiveEngine>(), QStringLiteral("ArchiveEngine")),
      extractedFolderRecognizer(std::make_unique<ExtractedFolderRecognizer>(),
                                QStringLiteral("ExtractedFolderRecognizer")),
      scanner(DownloadCandidatePolicy(DownloadCandidatePolicy::browserTemporarySuffixes()))
{
}

} // namespace quorvel
