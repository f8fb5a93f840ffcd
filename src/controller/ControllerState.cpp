#include "controller/ControllerState.h"

#include <QJsonArray>

namespace quorvel {
namespace {

QJsonValue optionalText(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject recordJson(const OperationRecord& record)
{
    return QJsonObject{
        {QStringLiteral("id"), record.idText()},
        {QStringLiteral("fileName"), record.fileName},
        {QStringLiteral("sourcePath"), record.sourcePath},
        {QStringLiteral("destinationPath"), record.destinationPath},
        {QStringLiteral("performedAt"), record.performedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("succeeded"), record.succeeded},
        {QStringLiteral("errorMessage"), record.errorMessage ? QJsonValue(*record.errorMessage) : QJsonValue()},
    };
}

} // namespace

QJsonObject ControllerState::toJson() const
{
    QJsonArray recent;
    for (const OperationRecord& record : m_recentOperations)
        recent.append(recordJson(record));
    return QJsonObject{
        {QStringLiteral("isPaused"), m_isPaused},
        {QStringLiteral("hasFolderAccess"), m_hasFolderAccess},
        {QStringLiteral("folderDisplayName"), m_folderDisplayName},
        {QStringLiteral("recentOperations"), recent},
        {QStringLiteral("historyTotalCount"), m_historyTotalCount},
        {QStringLiteral("totalOperationCount"), m_totalOperationCount},
        {QStringLiteral("indexedFileCount"), m_indexedFileCount},
        {QStringLiteral("downloadsIndexErrorMessage"), optionalText(m_downloadsIndexErrorMessage)},
        {QStringLiteral("launchAtLogin"), m_launchAtLogin},
        {QStringLiteral("notificationsEnabled"), m_notificationsEnabled},
        {QStringLiteral("delayedOrganizationEnabled"), m_delayedOrganizationEnabled},
        {QStringLiteral("organizeExtractedFoldersEnabled"), m_organizeExtractedFoldersEnabled},
        {QStringLiteral("statusMessage"), optionalText(m_statusMessage)},
        {QStringLiteral("isShowingRecentActivity"), m_isShowingRecentActivity},
        {QStringLiteral("isShowingSettings"), m_isShowingSettings},
    };
}

} // namespace quorvel
