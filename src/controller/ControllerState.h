/*
 * Holds the values the controller shows and tells listeners when one differs. Setters pass the
 * field to a private helper: assign() for a value taken as a whole, replaceRows() for a new set of
 * rows, appendRows() for a further page; setStatusMessage() alone stores and emits by itself. Each
 * path stores first and emits afterwards, so a slot that calls the getter finds the new value.
 * Setters are independent of one another: rows, counts and loading flags that belong together are
 * brought in line by the caller, one call at a time.
 */
#pragma once

#include "controller/LibraryQueryScope.h"
#include "controller/TodayFileItem.h"
#include "records/DownloadFileFilter.h"
#include "records/HistoryFilter.h"
#include "records/IndexedDownloadFile.h"
#include "records/OperationRecord.h"
#include "services/StowlyIntegrationAvailability.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

namespace quorvel {

// What the controller publishes to the views, the command line and the tests: the one owner of
// every value shown, each a property whose every change notifies. Optional texts are empty when
// absent: none of them is ever an empty text.
class ControllerState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool hasFolderAccess READ hasFolderAccess NOTIFY hasFolderAccessChanged)
    Q_PROPERTY(QString folderDisplayName READ folderDisplayName NOTIFY folderDisplayNameChanged)
    Q_PROPERTY(QList<quorvel::TodayFileItem> todayFiles READ todayFiles NOTIFY todayFilesChanged)
    Q_PROPERTY(QList<quorvel::OperationRecord> recentOperations READ recentOperations NOTIFY recentOperationsChanged)
    Q_PROPERTY(QList<quorvel::OperationRecord> historyOperations READ historyOperations NOTIFY historyOperationsChanged)
    Q_PROPERTY(quorvel::HistoryFilter historyFilter READ historyFilter NOTIFY historyFilterChanged)
    Q_PROPERTY(qint64 historyTotalCount READ historyTotalCount NOTIFY historyTotalCountChanged)
    Q_PROPERTY(qint64 totalOperationCount READ totalOperationCount NOTIFY totalOperationCountChanged)
    Q_PROPERTY(bool isLoadingHistory READ isLoadingHistory NOTIFY isLoadingHistoryChanged)
    Q_PROPERTY(QString historyErrorMessage READ historyErrorMessage NOTIFY historyErrorMessageChanged)
    Q_PROPERTY(quorvel::LibraryQueryScope libraryQueryScope READ libraryQueryScope NOTIFY libraryQueryScopeChanged)
    Q_PROPERTY(QList<quorvel::IndexedDownloadFile> indexedFiles READ indexedFiles NOTIFY indexedFilesChanged)
    Q_PROPERTY(quorvel::DownloadFileFilter indexedFileFilter READ indexedFileFilter NOTIFY indexedFileFilterChanged)
    Q_PROPERTY(qint64 indexedFileQueryCount READ indexedFileQueryCount NOTIFY indexedFileQueryCountChanged)
    Q_PROPERTY(qint64 indexedFileCount READ indexedFileCount NOTIFY indexedFileCountChanged)
    Q_PROPERTY(bool isLoadingIndexedFiles READ isLoadingIndexedFiles NOTIFY isLoadingIndexedFilesChanged)
    Q_PROPERTY(
        bool isReconcilingDownloadsIndex READ isReconcilingDownloadsIndex NOTIFY isReconcilingDownloadsIndexChanged)
    Q_PROPERTY(
        QString downloadsIndexErrorMessage READ downloadsIndexErrorMessage NOTIFY downloadsIndexErrorMessageChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY notificationsEnabledChanged)
    Q_PROPERTY(bool delayedOrganizationEnabled READ delayedOrganizationEnabled NOTIFY delayedOrganizationEnabledChanged)
    Q_PROPERTY(bool organizeExtractedFoldersEnabled READ organizeExtractedFoldersEnabled NOTIFY
                   organizeExtractedFoldersEnabledChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isShowingRecentActivity READ isShowingRecentActivity WRITE setShowingRecentActivity NOTIFY
                   isShowingRecentActivityChanged)
    Q_PROPERTY(bool isShowingSettings READ isShowingSettings WRITE setShowingSettings NOTIFY isShowingSettingsChanged)
    Q_PROPERTY(quorvel::StowlyIntegrationAvailability stowlyIntegrationAvailability READ stowlyIntegrationAvailability
                   NOTIFY stowlyIntegrationAvailabilityChanged)

public:
    // The source text is Chinese for "Downloads". It is translated on each call, but the field
    // below takes it only once, at construction.
    [[nodiscard]] static QString defaultFolderDisplayName() { return tr("下载"); }

    using QObject::QObject;

    // The getters do no work and take no lock, so reading and setting belong on the same thread.
    // Those that return a reference refer to the field itself: its content changes with the next
    // set, so a caller that needs the old value must copy it.
    [[nodiscard]] bool isPaused() const { return m_isPaused; }
    [[nodiscard]] bool hasFolderAccess() const { return m_hasFolderAccess; }
    [[nodiscard]] const QString& folderDisplayName() const { return m_folderDisplayName; }
    [[nodiscard]] const QList<TodayFileItem>& todayFiles() const { return m_todayFiles; }
    [[nodiscard]] const QList<OperationRecord>& recentOperations() const { return m_recentOperations; }
    // Copying this list is cheap, as QList shares its data. But while such a copy is held, the
    // next append has to detach and copy all the rows loaded so far. Read through the reference
    // and let copies go soon.
    [[nodiscard]] const QList<OperationRecord>& historyOperations() const { return m_historyOperations; }
    [[nodiscard]] const HistoryFilter& historyFilter() const { return m_historyFilter; }
    [[nodiscard]] qint64 historyTotalCount() const { return m_historyTotalCount; }
    [[nodiscard]] qint64 totalOperationCount() const { return m_totalOperationCount; }
    [[nodiscard]] bool isLoadingHistory() const { return m_isLoadingHistory; }
    [[nodiscard]] const QString& historyErrorMessage() const { return m_historyErrorMessage; }
    [[nodiscard]] LibraryQueryScope libraryQueryScope() const { return m_libraryQueryScope; }
    [[nodiscard]] const QList<IndexedDownloadFile>& indexedFiles() const { return m_indexedFiles; }
    [[nodiscard]] const DownloadFileFilter& indexedFileFilter() const { return m_indexedFileFilter; }
    [[nodiscard]] qint64 indexedFileQueryCount() const { return m_indexedFileQueryCount; }
    [[nodiscard]] qint64 indexedFileCount() const { return m_indexedFileCount; }
    [[nodiscard]] bool isLoadingIndexedFiles() const { return m_isLoadingIndexedFiles; }
    [[nodiscard]] bool isReconcilingDownloadsIndex() const { return m_isReconcilingDownloadsIndex; }
    [[nodiscard]] const QString& downloadsIndexErrorMessage() const { return m_downloadsIndexErrorMessage; }
    [[nodiscard]] bool launchAtLogin() const { return m_launchAtLogin; }
    [[nodiscard]] bool notificationsEnabled() const { return m_notificationsEnabled; }
    [[nodiscard]] bool delayedOrganizationEnabled() const { return m_delayedOrganizationEnabled; }
    [[nodiscard]] bool organizeExtractedFoldersEnabled() const { return m_organizeExtractedFoldersEnabled; }
    [[nodiscard]] const QString& statusMessage() const { return m_statusMessage; }
    [[nodiscard]] bool isShowingRecentActivity() const { return m_isShowingRecentActivity; }
    [[nodiscard]] bool isShowingSettings() const { return m_isShowingSettings; }
    [[nodiscard]] const StowlyIntegrationAvailability& stowlyIntegrationAvailability() const
    {
        return m_stowlyIntegrationAvailability;
    }

    // Changes the published value only. The stored preference is not written here, so a caller
    // that means to keep the choice also has to set it in ControllerPreferences. The same holds
    // for the other settings below.
    void setPaused(bool value) { assign(m_isPaused, value, &ControllerState::isPausedChanged); }
    void setHasFolderAccess(bool value) { assign(m_hasFolderAccess, value, &ControllerState::hasFolderAccessChanged); }
    void setFolderDisplayName(const QString& value)
    {
        assign(m_folderDisplayName, value, &ControllerState::folderDisplayNameChanged);
    }
    // The list is compared and replaced as a whole: one differing item is enough to publish it
    // again, while an equal list in the same order emits nothing.
    void setTodayFiles(const QList<TodayFileItem>& value)
    {
        assign(m_todayFiles, value, &ControllerState::todayFilesChanged);
    }
    void setRecentOperations(const QList<OperationRecord>& value)
    {
        assign(m_recentOperations, value, &ControllerState::recentOperationsChanged);
    }
    // A new query's rows (historyOperationsReplaced); a next page goes through the append.
    void setHistoryOperations(const QList<OperationRecord>& value)
    {
        replaceRows(m_historyOperations, value, &ControllerState::historyOperationsReplaced,
                    &ControllerState::historyOperationsChanged);
    }
    // Takes the page by value, so a caller that is done with it can move it in without a copy.
    // Rows are not checked against those already loaded: a page passed twice is listed twice, and
    // a page from an earlier query would be added to the current rows. The caller has to rule out
    // both.
    void appendHistoryOperations(QList<OperationRecord> page)
    {
        appendRows(m_historyOperations, std::move(page), &ControllerState::historyOperationsAppended,
                   &ControllerState::historyOperationsChanged);
    }
    // Stores the filter and notifies. The rows and counts stay as they are until someone runs the
    // query and sets them.
    void setHistoryFilter(const HistoryFilter& value)
    {
        assign(m_historyFilter, value, &ControllerState::historyFilterChanged);
    }
    // Not derived from the rows, and not checked against them. Between setting the rows and
    // setting this count, a listener can see the new rows beside the old total.
    void setHistoryTotalCount(qint64 value)
    {
        assign(m_historyTotalCount, value, &ControllerState::historyTotalCountChanged);
    }
    void setTotalOperationCount(qint64 value)
    {
        assign(m_totalOperationCount, value, &ControllerState::totalOperationCountChanged);
    }
    void setLoadingHistory(bool value) { assign(m_isLoadingHistory, value, &ControllerState::isLoadingHistoryChanged); }
    // An empty text clears the error. QString treats null and empty as equal, so clearing an error
    // that is already clear emits nothing.
    void setHistoryErrorMessage(const QString& value)
    {
        assign(m_historyErrorMessage, value, &ControllerState::historyErrorMessageChanged);
    }
    void setLibraryQueryScope(LibraryQueryScope value)
    {
        assign(m_libraryQueryScope, value, &ControllerState::libraryQueryScopeChanged);
    }
    // A new query's rows (indexedFilesReplaced); a next page goes through the append.
    void setIndexedFiles(const QList<IndexedDownloadFile>& value)
    {
        replaceRows(m_indexedFiles, value, &ControllerState::indexedFilesReplaced,
                    &ControllerState::indexedFilesChanged);
    }
    // Follows the same rules as appendHistoryOperations(): the page has to belong to the current
    // query and must not have been added before.
    void appendIndexedFiles(QList<IndexedDownloadFile> page)
    {
        appendRows(m_indexedFiles, std::move(page), &ControllerState::indexedFilesAppended,
                   &ControllerState::indexedFilesChanged);
    }
    void setIndexedFileFilter(const DownloadFileFilter& value)
    {
        assign(m_indexedFileFilter, value, &ControllerState::indexedFileFilterChanged);
    }
    void setIndexedFileQueryCount(qint64 value)
    {
        assign(m_indexedFileQueryCount, value, &ControllerState::indexedFileQueryCountChanged);
    }
    void setIndexedFileCount(qint64 value)
    {
        assign(m_indexedFileCount, value, &ControllerState::indexedFileCountChanged);
    }
    void setLoadingIndexedFiles(bool value)
    {
        assign(m_isLoadingIndexedFiles, value, &ControllerState::isLoadingIndexedFilesChanged);
    }
    void setReconcilingDownloadsIndex(bool value)
    {
        assign(m_isReconcilingDownloadsIndex, value, &ControllerState::isReconcilingDownloadsIndexChanged);
    }
    void setDownloadsIndexErrorMessage(const QString& value)
    {
        assign(m_downloadsIndexErrorMessage, value, &ControllerState::downloadsIndexErrorMessageChanged);
    }
    void setLaunchAtLogin(bool value) { assign(m_launchAtLogin, value, &ControllerState::launchAtLoginChanged); }
    // As with the pause flag, this is the value shown, not the stored preference.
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
        // Stored without the comparison that assign() makes. Going through assign() would swallow
        // a report equal to the last one. An empty text clears the line and notifies too, even
        // when the line is already empty.
        m_statusMessage = value;
        Q_EMIT statusMessageChanged();
    }
    // This property and isShowingSettings are the two declared with WRITE, so a view can set them
    // through the property system; the others are read-only there and change through the C++
    // setters alone.
    void setShowingRecentActivity(bool value)
    {
        assign(m_isShowingRecentActivity, value, &ControllerState::isShowingRecentActivityChanged);
    }
    void setShowingSettings(bool value)
    {
        assign(m_isShowingSettings, value, &ControllerState::isShowingSettingsChanged);
    }
    void setStowlyIntegrationAvailability(const StowlyIntegrationAvailability& value)
    {
        assign(m_stowlyIntegrationAvailability, value, &ControllerState::stowlyIntegrationAvailabilityChanged);
    }

    // The published state as the command line's `status --json` prints it. Long lists (the loaded
    // pages of the browser) are given as the number of rows loaded, so the output stays readable
    // for a large index.
    [[nodiscard]] QJsonObject toJson() const;

Q_SIGNALS:
    // The change signals carry no value: a slot reads the getter. Over a queued connection it
    // therefore gets the value at the time of delivery, and two quick changes may both show the
    // later one.
    void isPausedChanged();
    void hasFolderAccessChanged();
    void folderDisplayNameChanged();
    void todayFilesChanged();
    void recentOperationsChanged();
    void historyOperationsChanged();
    // Which change historyOperationsChanged follows: every row replaced, or rows added at the end
    // from `first` on, the rows before it untouched.
    void historyOperationsReplaced();
    // The new rows run from `first` to the end of the list as it is when the signal is emitted. A
    // slot should be connected directly if it relies on that end, since further pages may have
    // arrived by the time a queued call runs.
    void historyOperationsAppended(qsizetype first);
    void historyFilterChanged();
    void historyTotalCountChanged();
    void totalOperationCountChanged();
    void isLoadingHistoryChanged();
    void historyErrorMessageChanged();
    void libraryQueryScopeChanged();
    // Suits a listener that only needs the current list. One that updates row by row uses the two
    // signals below instead; handling all three would process each change twice.
    void indexedFilesChanged();
    // Which change indexedFilesChanged follows, as for the history's rows.
    void indexedFilesReplaced();
    void indexedFilesAppended(qsizetype first);
    void indexedFileFilterChanged();
    void indexedFileQueryCountChanged();
    void indexedFileCountChanged();
    void isLoadingIndexedFilesChanged();
    void isReconcilingDownloadsIndexChanged();
    void downloadsIndexErrorMessageChanged();
    void launchAtLoginChanged();
    void notificationsEnabledChanged();
    void delayedOrganizationEnabledChanged();
    void organizeExtractedFoldersEnabledChanged();
    void statusMessageChanged();
    void isShowingRecentActivityChanged();
    void isShowingSettingsChanged();
    void stowlyIntegrationAvailabilityChanged();

private:
    // Both parameters deduce T, so the value must have exactly the field's type, and that type
    // needs operator==. `changed` is a pointer to one of the signals without arguments.
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal changed)
    {
        // Keeps equal values silent. This also ends loops in which a slot writes back the value it
        // was just told about.
        if (field == value)
            return;
        // Must come before the emit: directly connected slots run inside it and read the field
        // through the getter. Such a slot may call the setter again, as nothing is touched here
        // after the emit.
        field = value;
        Q_EMIT(this->*changed)();
    }

    template <typename Row, typename Signal>
    void replaceRows(QList<Row>& rows, const QList<Row>& value, Signal replaced, Signal changed)
    {
        // When a new query returns the same rows in the same order, neither signal is sent, so a
        // view keeps its rows undisturbed. A listener must therefore not take the signal as the
        // sign that a query has ended.
        if (rows == value)
            return;
        rows = value;
        // The specific signal goes first, so a view that tracks rows has already reset itself when
        // listeners to the general signal run.
        Q_EMIT(this->*replaced)();
        Q_EMIT(this->*changed)();
    }

    // In place: a list shared with no one grows by the page alone, however many rows it holds.
    template <typename Row, typename Appended, typename Signal>
    void appendRows(QList<Row>& rows, QList<Row>&& page, Appended appended, Signal changed)
    {
        // An empty page, such as one past the last row, changes nothing and notifies no one.
        if (page.isEmpty())
            return;
        // Taken before the append, when the size is still the index of the first new row: with 100
        // rows loaded and a page of 50, `first` is 100 and the new rows are 100 to 149. Taken
        // afterwards it would be 150, past the end.
        const qsizetype first = rows.size();
        rows.append(std::move(page));
        // This signal has a type of its own because it takes an argument, unlike the pair in
        // replaceRows(), which share one type. The order is the same: first which rows, then the
        // general change.
        Q_EMIT(this->*appended)(first);
        Q_EMIT(this->*changed)();
    }

    // These defaults are what a listener reads before the first set. Setters compare against them,
    // so setPaused(false) on a new object emits nothing. A view therefore has to read the getters
    // once when it connects, and not wait for a first signal.
    bool m_isPaused = false;
    bool m_hasFolderAccess = false;
    // Translated while the object is constructed, so a translator has to be installed before that.
    // A later change of language leaves this text as it is until setFolderDisplayName() is called.
    QString m_folderDisplayName = defaultFolderDisplayName();
    QList<TodayFileItem> m_todayFiles;
    QList<OperationRecord> m_recentOperations;
    QList<OperationRecord> m_historyOperations;
    HistoryFilter m_historyFilter;
    qint64 m_historyTotalCount = 0;
    qint64 m_totalOperationCount = 0;
    bool m_isLoadingHistory = false;
    QString m_historyErrorMessage;
    LibraryQueryScope m_libraryQueryScope = LibraryQueryScope::files;
    QList<IndexedDownloadFile> m_indexedFiles;
    DownloadFileFilter m_indexedFileFilter;
    qint64 m_indexedFileQueryCount = 0;
    qint64 m_indexedFileCount = 0;
    bool m_isLoadingIndexedFiles = false;
    bool m_isReconcilingDownloadsIndex = false;
    QString m_downloadsIndexErrorMessage;
    bool m_launchAtLogin = false;
    bool m_notificationsEnabled = false;
    bool m_delayedOrganizationEnabled = false;
    // True, like the fallback in ControllerPreferences::organizeExtractedFolders(), while the
    // other preference flags start as false in both places. Keep the two in step, or the value
    // shown before the first set will differ from the one in effect.
    bool m_organizeExtractedFoldersEnabled = true;
    QString m_statusMessage;
    bool m_isShowingRecentActivity = false;
    bool m_isShowingSettings = false;
    StowlyIntegrationAvailability m_stowlyIntegrationAvailability;
};

} // namespace quorvel
