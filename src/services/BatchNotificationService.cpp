/*
 * Posts a summary notification after a batch and links its undo button back to that batch.
 * sendBatchNotification() writes the batch id into the request identifier, and batchToUndo() later
 * recovers it from the identifier and the pressed action, so the service keeps no record of what
 * it sent. Calls to the centre are coroutines; after a co_await they work only with locals,
 * parameters and constants, never with members. Centre failures are wrapped in
 * BatchNotificationError.
 */
#include "services/BatchNotificationService.h"

#include "services/QuorvelNotificationCenter.h"

#include <QCoreApplication>
#include <QUuid>

namespace quorvel {
namespace {

// Expects at least one count above zero, which the caller ensures. Counts 3 and 0 use the first
// text, 0 and 4 the second, and 3 and 2 the third, where translate() fills %n with 3 and arg()
// fills %1 with 2.
QString summaryBody(int succeededCount, int failedCount)
{
    if (failedCount == 0)
        return QCoreApplication::translate("BatchNotificationService", "已整理 %n 个项目。", nullptr, succeededCount);
    if (succeededCount == 0)
        return QCoreApplication::translate("BatchNotificationService", "%n 个项目整理失败，原项目已保留。", nullptr,
                                           failedCount);
    return QCoreApplication::translate("BatchNotificationService", "已整理 %n 个项目，%1 个失败。", nullptr,
                                       succeededCount)
        .arg(failedCount);
}

// Provisional permission is enough to post; every other status makes the sender stay silent.
bool allowsNotifications(NotificationAuthorizationStatus status)
{
    return status == NotificationAuthorizationStatus::authorized ||
           status == NotificationAuthorizationStatus::provisional;
}

} // namespace

BatchNotificationService::BatchNotificationService(std::shared_ptr<QuorvelNotificationCenter> center)
    : m_center(std::move(center))
{
}

// Each task keeps its own reference to the centre, so a service destroyed while a call is suspended
// leaves the call nothing dangling to resume into.
QCoro::Task<std::expected<bool, BatchNotificationError>> BatchNotificationService::requestAuthorization() const
{
    const auto center = m_center;
    const auto granted = co_await center->requestAuthorization(NotificationAuthorizationOption::alert |
                                                               NotificationAuthorizationOption::sound);
    // Only a failed request is an error; a user's refusal comes back as the value false.
    if (!granted)
        co_return std::unexpected(
            BatchNotificationError{BatchNotificationError::Kind::notificationCenter, granted.error()});
    co_return *granted;
}

QCoro::Task<NotificationAuthorizationStatus> BatchNotificationService::authorizationStatus() const
{
    const auto center = m_center;
    co_return co_await center->authorizationStatus();
}

QCoro::Task<std::expected<void, BatchNotificationError>>
BatchNotificationService::sendBatchNotification(int succeededCount, int failedCount,
                                                std::optional<QUuid> undoableBatch) const
{
    // Tested before the zero check and before the centre is asked, so bad counts are reported even
    // when notifications are not allowed.
    if (succeededCount < 0 || failedCount < 0)
        co_return std::unexpected(BatchNotificationError{BatchNotificationError::Kind::negativeCount, {}});
    if (succeededCount == 0 && failedCount == 0)
        co_return std::expected<void, BatchNotificationError>{};

    const auto center = m_center;
    // Missing permission counts as success: the caller cannot tell it from a notification that was
    // posted.
    if (!allowsNotifications(co_await center->authorizationStatus()))
        co_return std::expected<void, BatchNotificationError>{};

    QuorvelNotificationRequest request;
    // Without an undoable batch a random id takes its place, so separate summaries get different
    // identifiers. Sending twice for the same batch gives the same identifier.
    request.identifier = QString::fromUtf16(requestIdentifierPrefix) +
                         undoableBatch.value_or(QUuid::createUuid()).toString(QUuid::WithoutBraces).toUpper();
    // Undo is offered only if something was moved; a batch in which all items failed gets no
    // button.
    if (undoableBatch && succeededCount > 0) {
        request.content.actions.append(
            {QString::fromUtf16(undoActionKey), QCoreApplication::translate("BatchNotificationService", "撤销整理")});
    }
    request.content.title = QCoreApplication::translate("BatchNotificationService", "Quorvel 整理完成");
    request.content.body = summaryBody(succeededCount, failedCount);
    request.content.threadIdentifier = QString::fromUtf16(threadIdentifier);
    request.content.playsDefaultSound = true;
    const auto added = co_await center->add(std::move(request));
    if (!added)
        co_return std::unexpected(
            BatchNotificationError{BatchNotificationError::Kind::notificationCenter, added.error()});
    co_return std::expected<void, BatchNotificationError>{};
}

// Reverses the identifier built in sendBatchNotification(). Summaries without an undoable batch
// also carry a readable id, so the action key is what shows that undo was offered and chosen.
std::optional<QUuid> BatchNotificationService::batchToUndo(const QString& requestIdentifier, const QString& actionKey)
{
    const QString prefix = QString::fromUtf16(requestIdentifierPrefix);
    if (actionKey != QString::fromUtf16(undoActionKey) || !requestIdentifier.startsWith(prefix))
        return std::nullopt;
    // Parsing accepts the upper-case form without braces that was written. Text that is no UUID
    // yields a null one, which is rejected below.
    const QUuid batch = QUuid::fromString(QStringView(requestIdentifier).mid(prefix.size()));
    if (batch.isNull())
        return std::nullopt;
    return batch;
}

} // namespace quorvel
