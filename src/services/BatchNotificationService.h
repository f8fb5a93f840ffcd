#pragma once

#include "services/BatchNotificationError.h"
#include "services/NotificationAuthorizationStatus.h"

#include <QUuid>

#include <QCoroTask>

#include <expected>
#include <memory>
#include <optional>

namespace quorvel {

class QuorvelNotificationCenter;

// Posts one summary notification at the end of a batch of filing work, and asks for and reads the
// permission to do so. Holds no state of its own; several summaries may be in flight at once.
class BatchNotificationService
{
public:
    static constexpr char16_t threadIdentifier[] = u"quorvel.organization";
    static constexpr char16_t requestIdentifierPrefix[] = u"quorvel.batch.";
    // The button that takes the batch's filings back.
    static constexpr char16_t undoActionKey[] = u"undo-batch";

    explicit BatchNotificationService(std::shared_ptr<QuorvelNotificationCenter> center);

    // Asks for alert and sound permission; completes with whether it was granted.
    [[nodiscard]] QCoro::Task<std::expected<bool, BatchNotificationError>> requestAuthorization() const;

    // The centre's current authorisation status.
    [[nodiscard]] QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() const;

    // Posts the summary of `succeededCount` filed and `failedCount` failed items. Posts nothing, and reports
    // no error, when both are zero or permission is neither authorised nor provisional.
    // With `undoableBatch` the summary is identified by that batch and offers to take it back.
    [[nodiscard]] QCoro::Task<std::expected<void, BatchNotificationError>>
    sendBatchNotification(int succeededCount, int failedCount, std::optional<QUuid> undoableBatch = std::nullopt) const;
    // The batch whose undo button was chosen, from the request identifier and the action's key.
    [[nodiscard]] static std::optional<QUuid> batchToUndo(const QString& requestIdentifier, const QString& actionKey);

private:
    std::shared_ptr<QuorvelNotificationCenter> m_center;
};

} // namespace quorvel
