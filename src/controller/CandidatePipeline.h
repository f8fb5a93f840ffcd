#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace quorvel {

struct ControllerContext;

// New downloads: the baseline of what was already there, the root monitor, pending candidates,
// scans, processing and back-off. Owns the baseline and the pending set.
class CandidatePipeline : public QObject
{
    Q_OBJECT

public:
    explicit CandidatePipeline(ControllerContext& context, QObject* parent = nullptr);

    // Replaces the baseline with every item now directly in the Downloads folder (empty without a
    // folder). On a listing failure the baseline keeps its content and the failure's text is
    // returned: the caller revokes access with it.
    [[nodiscard]] std::optional<QString> captureCurrentFilesAsBaseline();
    [[nodiscard]] const QSet<QString>& baselineIdentities() const { return m_baselineIdentities; }
    void clearBaseline() { m_baselineIdentities.clear(); }

    // The operations below belong to the filing pipeline, which is not built yet: until then
    // they do nothing (there is no root monitor, no pending candidate and no retry to cancel).
    void startRootMonitor() {}
    void stopRootMonitor() {}
    void stopAllFinalizationMonitors() {}
    void clearPendingCandidates() {}
    void dropRuntimeCandidates() {}
    void dropExtractedFolderCandidates() {}
    void cancelRetry() {}
    void scheduleRetryIfNeeded() {}
    QCoro::Task<> processDelayedDownloadsIfNeeded() { co_return; }
    QCoro::Task<> scanAndProcessCandidates(bool discoverAutomaticFiles)
    {
        static_cast<void>(discoverAutomaticFiles);
        co_return;
    }

private:
    ControllerContext& m_context;
    QSet<QString> m_baselineIdentities;
};

} // namespace quorvel
