#pragma once

#include "services/NotificationAuthorizationOptions.h"
#include "services/NotificationAuthorizationStatus.h"
#include "services/NotificationCenterError.h"
#include "services/QuorvelNotificationRequest.h"

#include <QCoroTask>

#include <expected>
#include <functional>

namespace quorvel {

// The desktop's notification facility, narrowed to what batch summaries need. Every operation completes
// asynchronously and may be co_awaited from the main thread; an implementation must stay alive until the
// tasks it returned have finished.
class QuorvelNotificationCenter
{
public:
    virtual ~QuorvelNotificationCenter() = default;

    // Asks for permission to show notifications with `options`; completes with whether it was granted.
    virtual QCoro::Task<std::expected<bool, NotificationCenterError>>
    requestAuthorization(NotificationAuthorizationOptions options) = 0;

    // The current authorisation status; never fails (an unreachable centre is notDetermined).
    virtual QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() = 0;

    // Delivers `request` at once.
    virtual QCoro::Task<std::expected<void, NotificationCenterError>> add(QuorvelNotificationRequest request) = 0;

    // Hears the actions the user chooses, with the identifier of the request that offered them. A
    // centre that shows no buttons never calls it.
    using ActionHandler = std::function<void(const QString& requestIdentifier, const QString& actionKey)>;
    virtual void setActionHandler(ActionHandler handler) { static_cast<void>(handler); }
};

} // namespace quorvel
