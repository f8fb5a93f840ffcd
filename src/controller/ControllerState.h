#pragma once

#include "records/OperationRecord.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace quorvel {

// What the controller publishes to the views, the command line and the tests. Every change
// notifies. Optional texts are empty when absent: none of them is ever an empty text.
class ControllerState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool hasFolderAccess READ hasFolderAccess NOTIFY hasFolderAccessChanged)
    Q_PROPERTY(QString folderDisplayName READ folderDisplayName NOTIFY folderDisplayNameChanged)
    Q_PROPERTY(QList<quorvel::OperationRecord> recentOperations READ recentOperations NOTIFY recentOperationsChanged)
    Q_PROPERTY(qint64 historyTotalCount READ historyTotalCount NOTIFY historyTotalCountChanged)
    Q_PROPERTY(qint64 totalOperationCount READ totalOperationCount NOTIFY totalOperationCountChanged)
    Q_PROPERTY(
        QString downloadsIndexErrorMessage READ downloadsIndexErrorMessage NOTIFY downloadsIndexErrorMessageChanged)
    Q_PROPERTY(qint64 indexedFileCount READ indexedFileCount NOTIFY indexedFileCountChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY notificationsEnabledChanged)
    Q_PROPERTY(bool delayedOrganizationEnabled READ delayedOrganizationEnabled NOTIFY delayedOrganizationEnabledChanged)
    Q_PROPERTY(bool organizeExtractedFoldersEnabled READ organizeExtractedFoldersEnabled NOTIFY
                   organizeExtractedFoldersEnabledChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isShowingRecentActivity READ isShowingRecentActivity WRITE setShowingRecentActivity NOTIFY
                   isShowingRecentActivityChanged)
    Q_PROPERTY(bool isShowingSettings READ isShowingSettings WRITE setShowingSettings NOTIFY isShowingSettingsChanged)

public:
    static inline const QString defaultFolderDisplayName = QStringLiteral("下载");

    using QObject::QObject;

    [[nodiscard]] bool isPaused() const { return m_isPaused; }
    [[nodiscard]] bool hasFolderAccess() const { return m_hasFolderAccess; }
    [[nodiscard]] const QString& folderDisplayName() const { return m_folderDisplayName; }
    [[nodiscard]] const QList<OperationRecord>& recentOperations() const { return m_recentOperations; }
    [[nodiscard]] qint64 historyTotalCount() const { return m_historyTotalCount; }
    [[nodiscard]] qint64 totalOperationCount() const { return m_totalOperationCount; }
    [[nodiscard]] const QString& downloadsIndexErrorMessage() const { return m_downloadsIndexErrorMessage; }
    // The files present in the Downloads tree, as the index last counted them.
    [[nodiscard]] qint64 indexedFileCount() const { return m_indexedFileCount; }
    [[nodiscard]] bool launchAtLogin() const { return m_launchAtLogin; }
    [[nodiscard]] bool notificationsEnabled() const { return m_notificationsEnabled; }
    [[nodiscard]] bool delayedOrganizationEnabled() const { return m_delayedOrganizationEnabled; }
    [[nodiscard]] bool organizeExtractedFoldersEnabled() const { return m_organizeExtractedFoldersEnabled; }
    [[nodiscard]] const QString& statusMessage() const { return m_statusMessage; }
    [[nodiscard]] bool isShowingRecentActivity() const { return m_isShowingRecentActivity; }
    [[nodiscard]] bool isShowingSettings() const { return m_isShowingSettings; }

    void setPaused(bool value) { assign(m_isPaused, value, &ControllerState::isPausedChanged); }
    void setHasFolderAccess(bool value) { assign(m_hasFolderAccess, value, &ControllerState::hasFolderAccessChanged); }
    void setFolderDisplayName(const QString& value)
    {
        assign(m_folderDisplayName, value, &ControllerState::folderDisplayNameChanged);
    }
    void setRecentOperations(const QList<OperationRecord>& value)
    {
        assign(m_recentOperations, value, &ControllerState::recentOperationsChanged);
    }
    void setHistoryTotalCount(qint64 value)
    {
        assign(m_historyTotalCount, value, &ControllerState::historyTotalCountChanged);
    }
    void setTotalOperationCount(qint64 value)
    {
        assign(m_totalOperationCount, value, &ControllerState::totalOperationCountChanged);
    }
    void setDownloadsIndexErrorMessage(const QString& value)
    {
        assign(m_downloadsIndexErrorMessage, value, &ControllerState::downloadsIndexErrorMessageChanged);
    }
    void setIndexedFileCount(qint64 value)
    {
        assign(m_indexedFileCount, value, &ControllerState::indexedFileCountChanged);
    }
    void setLaunchAtLogin(bool value) { assign(m_launchAtLogin, value, &ControllerState::launchAtLoginChanged); }
    void setNotificationsEnabled(bool value)
    {
        assign(m_notificationsEnabled, value, &ControllerState::notificationsEnabledChanged);
    }
    void setDelayedOrganizationEnabled(bool value)
    {
        assign(m_delayedOrganizationEnabled, value, &ControllerState::delayedOrganizationEnabledChanged);
    }
    void setOrganizeExtractedFoldersEnabled(bool value)
    {
        assign(m_organizeExtractedFoldersEnabled, value, &ControllerState::organizeExtractedFoldersEnabledChanged);
    }
    // Every report replaces the line, also with the same text, so a repeated refusal is seen again.
    void setStatusMessage(const QString& value)
    {
        m_statusMessage = value;
        Q_EMIT statusMessageChanged();
    }
    void setShowingRecentActivity(bool value)
    {
        assign(m_isShowingRecentActivity, value, &ControllerState::isShowingRecentActivityChanged);
    }
    void setShowingSettings(bool value)
    {
        assign(m_isShowingSettings, value, &ControllerState::isShowingSettingsChanged);
    }

    // The published state as the command line's `status --json` prints it.
    [[nodiscard]] QJsonObject toJson() const;

Q_SIGNALS:
    void isPausedChanged();
    void hasFolderAccessChanged();
    void folderDisplayNameChanged();
    void recentOperationsChanged();
    void historyTotalCountChanged();
    void totalOperationCountChanged();
    void downloadsIndexErrorMessageChanged();
    void indexedFileCountChanged();
    void launchAtLoginChanged();
    void notificationsEnabledChanged();
    void delayedOrganizationEnabledChanged();
    void organizeExtractedFoldersEnabledChanged();
    void statusMessageChanged();
    void isShowingRecentActivityChanged();
    void isShowingSettingsChanged();

private:
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    bool m_isPaused = false;
    bool m_hasFolderAccess = false;
    QString m_folderDisplayName = defaultFolderDisplayName;
    QList<OperationRecord> m_recentOperations;
    qint64 m_historyTotalCount = 0;
    qint64 m_totalOperationCount = 0;
    QString m_downloadsIndexErrorMessage;
    qint64 m_indexedFileCount = 0;
    bool m_launchAtLogin = false;
    bool m_notificationsEnabled = false;
    bool m_delayedOrganizationEnabled = false;
    bool m_organizeExtractedFoldersEnabled = true;
    QString m_statusMessage;
    bool m_isShowingRecentActivity = false;
    bool m_isShowingSettings = false;
};

} // namespace quorvel
