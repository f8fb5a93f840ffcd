#pragma once

#include "controller/TodayFileItem.h"
#include "services/FinderFolderPresenter.h"
#include "services/StowlyIntegrationAvailability.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DirectoryEventMonitor;
struct ArchiveFolderPreparationResult;
struct ControllerContext;
struct ManagedDayFolder;

// Today's list and its monitor, opening today's folder, revealing listed files and the companion
// hand-off. Every failure ends in the status line; nothing throws to the caller.
class TodayDownloads : public QObject
{
    Q_OBJECT

public:
    using BlockingFailureHandler = std::function<void(const QString&)>;

    TodayDownloads(ControllerContext& context, std::shared_ptr<FinderFolderPresenter> presenter,
                   BlockingFailureHandler pauseAfterBlockingFailure, QObject* parent = nullptr);
    ~TodayDownloads() override;

    // Newest first; empty whenever access is missing. Published as the state's `todayFiles`.
    [[nodiscard]] const QList<TodayFileItem>& todayFiles() const;
    [[nodiscard]] const std::optional<QString>& todayMonitorPath() const { return m_todayMonitorPath; }
    [[nodiscard]] bool isTodayMonitorRunning() const;
    // How files and folders are shown, shared with the activity browser's actions.
    [[nodiscard]] FinderFolderPresenter& folderPresenter() const { return *m_presenter; }
    // Published as the state's `stowlyIntegrationAvailability`.
    [[nodiscard]] const StowlyIntegrationAvailability& stowlyIntegrationAvailability() const;

    // Today's folder under the authorised folder; none without a folder or for an invalid route.
    [[nodiscard]] std::optional<QString> todayFolderPath() const;

    void refreshTodayFilesNow();
    // While it holds, the files arriving are the filing's own and the filing relists once it ends:
    // monitor events then relist at most every `busyRefreshSpacingMs`.
    void setFilingInProgress(std::function<bool()> filingInProgress)
    {
        m_filingInProgress = std::move(filingInProgress);
    }
    static constexpr qint64 busyRefreshSpacingMs = 5000;
    void armTodayMonitorIfPossible(const QString& folder);
    void stopTodayMonitor();
    void clearTodayFiles();

    // Creates today's folder when it is missing, records it as managed, and shows it.
    // True when the folder was opened, placed on the display or not; otherwise the status line says why.
    QCoro::Task<bool> openTodayFolder(std::optional<QString> targetDisplayID);
    QCoro::Task<> revealTodayFile(TodayFileItem item);

    [[nodiscard]] bool canAddTodayFileToStowly(const TodayFileItem& item) const;
    void addTodayFileToStowly(const TodayFileItem& item);
    void refreshStowlyIntegrationStatus();
    // `path` must already have been located inside the authorised folder.
    void sendFileToStowly(const QString& path, const QString& displayName);

    // The relative path's folders appended to the root, standardised; none for an invalid path.
    [[nodiscard]] static std::optional<QString> managedFolderURL(const QString& relativePath, const QString& root);

Q_SIGNALS:
    // A hand-off ended (the status line says how).
    void stowlyHandOffFinished();

private:
    void setTodayFiles(const QList<TodayFileItem>& files);
    void setStatusMessage(const QString& message);
    [[nodiscard]] std::optional<QString> locate(const TodayFileItem& item) const;
    [[nodiscard]] QList<TodayFileItem> listFolder(const QString& folder) const;
    // The record keeping of a prepared folder; false when the folder must not be used.
    QCoro::Task<bool> acceptPreparedFolder(ArchiveFolderPreparationResult preparation, QString dateIdentifier);
    QCoro::Task<bool> persistManagedFolder(ManagedDayFolder folder);
    // Removes the record of a day folder that is gone.
    QCoro::Task<bool> forgetManagedFolder(QString id);
    QCoro::Task<> discardIfCreated(ArchiveFolderPreparationResult preparation, QString root);

    ControllerContext& m_context;
    std::shared_ptr<FinderFolderPresenter> m_presenter;
    BlockingFailureHandler m_pauseAfterBlockingFailure;
    std::unique_ptr<DirectoryEventMonitor> m_todayMonitor;
    std::optional<QString> m_todayMonitorPath;
    // Events of the today monitor that arrive while a refresh is already due merge into it, and
    // refreshes they cause are spaced, so a folder filling fast is not relisted per entry.
    QTimer m_monitorRefresh;
    QElapsedTimer m_sinceRefresh;
    qint64 m_lastRefreshCostMs = 0;
    std::function<bool()> m_filingInProgress;
};

} // namespace quorvel
