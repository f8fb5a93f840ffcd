#pragma once

#include "services/QuorvelNotificationCenter.h"

#include <QCoroTimer>
#include <QList>

#include <chrono>
#include <optional>

namespace quorvel::test {

// A notification centre that records what it is asked and answers from its public fields. Every call
// completes on a later turn of the event loop, as a real centre's would.
class FakeNotificationCenter final : public QuorvelNotificationCenter
{
public:
    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized;
    bool grantsAuthorization = true;
    std::optional<NotificationCenterError> authorizationFailure;
    std::optional<NotificationCenterError> addFailure;

    QList<NotificationAuthorizationOptions> authorizationRequests;
    QList<QuorvelNotificationRequest> addedRequests;
    int statusReads = 0;

    QCoro::Task<std::expected<bool, NotificationCenterError>>
    requestAuthorization(NotificationAuthorizationOptions options) override
    {
        authorizationRequests.append(options);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (authorizationFailure)
            co_return std::unexpected(*authorizationFailure);
        co_return grantsAuthorization;
    }

    QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() override
    {
        ++statusReads;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return status;
    }

    QCoro::Task<std::expected<void, NotificationCenterError>> add(QuorvelNotificationRequest request) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (addFailure)
            co_return std::unexpected(*addFailure);
        addedRequests.append(std::move(request));
        co_return std::expected<void, NotificationCenterError>{};
    }
};

} // namespace quorvel::test
