/*
 * Turns the published state into one JSON object. toJson() is the entry point, and the helpers in
 * the unnamed namespace each convert one kind of value for it. Absent values are written as null
 * instead of being left out, so a reader finds the same keys whatever the state. Nothing here
 * changes the state: the result is a snapshot of the fields at the time of the call.
 */
#include "controller/ControllerState.h"

#include <QJsonArray>

namespace quorvel {
namespace {

QJsonValue optionalText(const QString& text)
{
    // The state keeps an absent text as an empty one. Null spares the reader of the JSON from
    // having to know that convention.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue instant(const QDateTime& moment)
{
    // Converted to UTC so the text does not depend on the machine's time zone: 10:00:04 at UTC+8
    // is written as 02:00:04.000Z. An invalid moment becomes null.
    return moment.isValid() ? QJsonValue(moment.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

QJsonValue categoryJson(const std::optional<HistoryFileCategory>& category)
{
    // rawValue() is applied to a set category alone, as an empty optional must not be
    // dereferenced.
    return category ? QJsonValue(rawValue(*category)) : QJsonValue(QJsonValue::Null);
}

QJsonObject recordJson(const OperationRecord& record)
{
    // The error message is a real optional, so it does not go through optionalText(): an absent
    // one becomes null, while one that is present but empty stays "".
    return QJsonObject{
        {QStringLiteral("id"), record.idText()},
        {QStringLiteral("fileName"), record.fileName},
        {QStringLiteral("sourcePath"), record.sourcePath},
        {QStringLiteral("destinationPath"), record.destinationPath},
        {QStringLiteral("performedAt"), instant(record.performedAt)},
        {QStringLiteral("succeeded"), record.succeeded},
        {QStringLiteral("errorMessage"), record.errorMessage ? QJsonValue(*record.errorMessage) : QJsonValue()},
    };
}

QJsonArray todayFilesJson(const QList<TodayFileItem>& files)
{
    QJsonArray array;
    // The item's id is published under "path", so a change to what the id holds also changes this
    // output. An empty list gives [], not null.
    for (const TodayFileItem& file : files)
        array.append(QJsonObject{
            {QStringLiteral("name"), file.name},
            {QStringLiteral("path"), file.id},
            {QStringLiteral("completedAt"), instant(file.completedAt)},
            {QStringLiteral("isFolder"), file.isDirectory},
        });
    return array;
}

QJsonObject historyFilterJson(const HistoryFilter& filter)
{
    // The search text goes out as it stands, so no search is "" here, unlike the optional texts of
    // the state.
    return QJsonObject{
        {QStringLiteral("searchText"), filter.searchText},
        {QStringLiteral("outcome"), rawValue(filter.outcome)},
        {QStringLiteral("category"), categoryJson(filter.category)},
    };
}

QJsonObject indexedFileFilterJson(const DownloadFileFilter& filter)
{
    return QJsonObject{
        {QStringLiteral("searchText"), filter.searchText},
        {QStringLiteral("category"), categoryJson(filter.category)},
        {QStringLiteral("presence"), rawValue(filter.presence)},
        {QStringLiteral("modificationSortOrder"), rawValue(filter.modificationSortOrder)},
    };
}

QString scopeText(LibraryQueryScope scope)
{
    // There is no default case, so the compiler can warn when a scope is added without its text.
    switch (scope) {
    case LibraryQueryScope::files:
        return QStringLiteral("files");
    case LibraryQueryScope::operations:
        return QStringLiteral("operations");
    }
    // Reached only by a value outside the enumerators; the scope is then an empty text.
    return QString();
}

QJsonObject stowlyJson(const StowlyIntegrationAvailability& availability)
{
    // Stays empty if the value matches none of the cases below.
    QString kind;
    switch (availability.kind) {
    case StowlyIntegrationAvailability::Kind::ready:
        kind = QStringLiteral("ready");
        break;
    case StowlyIntegrationAvailability::Kind::notInstalled:
        kind = QStringLiteral("notInstalled");
        break;
    case StowlyIntegrationAvailability::Kind::updateRequired:
        kind = QStringLiteral("updateRequired");
        break;
    }
    return QJsonObject{
        {QStringLiteral("kind"), kind},
        {QStringLiteral("applicationPath"), optionalText(availability.applicationPath)},
    };
}

} // namespace

QJsonObject ControllerState::toJson() const
{
    // The recent operations are written out in full and in list order, unlike the rows of the
    // history.
    QJsonArray recent;
    for (const OperationRecord& record : m_recentOperations)
        recent.append(recordJson(record));
    // The keys under historyOperations and indexedFiles hold numbers: with 200 rows loaded,
    // historyOperations is 200, whatever historyTotalCount says. QJsonObject sorts its keys, so
    // the order used here does not reach the output.
    return QJsonObject{
        {QStringLiteral("isPaused"), m_isPaused},
        {QStringLiteral("hasFolderAccess"), m_hasFolderAccess},
        {QStringLiteral("folderDisplayName"), m_folderDisplayName},
        {QStringLiteral("todayFiles"), todayFilesJson(m_todayFiles)},
        {QStringLiteral("recentOperations"), recent},
        {QStringLiteral("historyOperations"), qint64(m_historyOperations.size())},
        {QStringLiteral("historyFilter"), historyFilterJson(m_historyFilter)},
        {QStringLiteral("historyTotalCount"), m_historyTotalCount},
        {QStringLiteral("totalOperationCount"), m_totalOperationCount},
        {QStringLiteral("isLoadingHistory"), m_isLoadingHistory},
        {QStringLiteral("historyErrorMessage"), optionalText(m_historyErrorMessage)},
        {QStringLiteral("libraryQueryScope"), scopeText(m_libraryQueryScope)},
        {QStringLiteral("indexedFiles"), qint64(m_indexedFiles.size())},
        {QStringLiteral("indexedFileFilter"), indexedFileFilterJson(m_indexedFileFilter)},
        {QStringLiteral("indexedFileQueryCount"), m_indexedFileQueryCount},
        {QStringLiteral("indexedFileCount"), m_indexedFileCount},
        {QStringLiteral("isLoadingIndexedFiles"), m_isLoadingIndexedFiles},
        {QStringLiteral("isReconcilingDownloadsIndex"), m_isReconcilingDownloadsIndex},
        {QStringLiteral("downloadsIndexErrorMessage"), optionalText(m_downloadsIndexErrorMessage)},
        {QStringLiteral("launchAtLogin"), m_launchAtLogin},
        {QStringLiteral("notificationsEnabled"), m_notificationsEnabled},
        {QStringLiteral("delayedOrganizationEnabled"), m_delayedOrganizationEnabled},
        {QStringLiteral("organizeExtractedFoldersEnabled"), m_organizeExtractedFoldersEnabled},
        {QStringLiteral("statusMessage"), optionalText(m_statusMessage)},
        {QStringLiteral("isShowingRecentActivity"), m_isShowingRecentActivity},
        {QStringLiteral("isShowingSettings"), m_isShowingSettings},
        {QStringLiteral("stowlyIntegrationAvailability"), stowlyJson(m_stowlyIntegrationAvailability)},
    };
}

} // namespace quorvel
