#include "controller/CandidatePipeline.h"

#include "controller/ControllerContext.h"

namespace quorvel {

CandidatePipeline::CandidatePipeline(ControllerContext& context, QObject* parent) : QObject(parent), m_context(context)
{
}

std::optional<QString> CandidatePipeline::captureCurrentFilesAsBaseline()
{
    if (!m_context.downloadsPath) {
        m_baselineIdentities.clear();
        return std::nullopt;
    }
    const auto listing = m_context.scanner.snapshotsDirectlyInside(*m_context.downloadsPath);
    if (!listing)
        return QStringLiteral("无法读取“下载”文件夹：") + listing.error().description();
    QSet<QString> identities;
    identities.reserve(listing->size());
    for (const TopLevelFileSnapshot& snapshot : *listing)
        identities.insert(snapshot.identity);
    m_baselineIdentities = std::move(identities);
    return std::nullopt;
}

} // namespace quorvel
