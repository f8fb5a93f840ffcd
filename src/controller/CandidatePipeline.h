#pragma once

#include "controller/CandidateOrigin.h"
#include "controller/ExistingFileOrganizationScope.h"
#include "controller/PendingItemReport.h"
#include "core/TopLevelFileSnapshot.h"
#include "extraction/ExtractionRecognition.h"

#include <QList>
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

    // Stores a candidate unless its identity is pending already; false when it was not stored
    // (a file whose monitor cannot start, evidence that does not fit). The caller checks
    // isPending() first.
    bool enqueuePendingCandidate(const TopLevelFileSnapshot& snapshot, CandidateOrigin origin,
                                 ExistingFileOrganizationScope scope,
                                 const std::optional<ExtractedFolderEvidence>& extractedFolder)
    {
        static_cast<void>(snapshot);
        static_cast<void>(origin);
        static_cast<void>(scope);
        static_cast<void>(extractedFolder);
        return false;
    }
    [[nodiscard]] bool isPending(const QString& identity) const
    {
        static_cast<void>(identity);
        return false;
    }
    // The recognition of the extracted folders among a top-level listing (empty when that
    // organisation is off or the folder changed meanwhile).
    QCoro::Task<ExtractionRecognition> identifyExtractedFolders(QList<TopLevelFileSnapshot> snapshots, QString root)
    {
        static_cast<void>(snapshots);
        static_cast<void>(root);
        co_return ExtractionRecognition::empty();
    }
    // Every pending item with the reason it waits, for the status command.
    [[nodiscard]] QList<PendingItemReport> pendingItemReports() const { return {}; }
    // False once a write-lease probe was refused by the system: "open by another process" cannot
    // be told then, and the status command says so.
    [[nodiscard]] bool canTellOpenFiles() const { return true; }

private:
    ControllerContext& m_context;
    QSet<QString> m_baselineIdentities;
};

} // namespace quorvel
