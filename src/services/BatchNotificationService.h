#pragma once

#include "services/BatchNotificationError.h"
#include "services/NotificationAuthorizationStatus.h"

#include <QCoroTask>

#include <expected>
#include <memory>

namespace quorvel {

class QuorvelNotificationCenter;

// Posts one summary notification at the end of a batch of filing work, and asks for and reads the
// permission to do so. Holds no state of its own; several summaries may be in flight at once.
class BatchNotificationService
{
public:
    static constexpr char16_t threadIdentifier[] = u"quorvel.organization";
    static constexpr char16_t requestIdentifierPrefix[] = u"quorvel.batch.";

    explicit BatchNotificationService(std::shared_ptr<QuorvelNotificationCenter> center);

    // Asks for alert and sound permission; completes with whether it was granted.
    [[nodiscard]] QCoro::Task<std::expected<bool, BatchNotificationError>> requestAuthorization() const;

    // The centre's current authorisation status.
    [[nodiscard]] QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() const;

    // Posts the summary of `succeededCount` filed and `failedCount` failed items. Posts nothing, and reports
    // no error, when both are zero or permission is neither authorised nor provisional.
    [[nodiscard]] QCoro::Task<std::expected<void, BatchNotificationError>> sendBatchNotification(int succeededCount,
                                                                                                 int failedCount) const;

private:
    std::shared_ptr<QuorvelNotificationCenter> m_center;
};

} // namespace quorvel
