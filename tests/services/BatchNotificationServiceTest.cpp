/*
 * Runs BatchNotificationService against a fake notification center that records posted requests,
 * authorization requests and status reads. The fixture keeps its own pointer to the center, so a
 * test can change the permission or plant a failure between calls and then inspect what arrived.
 * The service's operations are tasks, which test::runTask drives to their end, adding an outer
 * layer that is empty if the task did not finish. Recorded requests pile up within a test, so the
 * table loops that count them clear the list first.
 */
#include "services/BatchNotificationService.h"

#include "support/FakeNotificationCenter.h"
#include "support/TaskRunner.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Status = NotificationAuthorizationStatus;

class BatchNotificationServiceTest : public ::testing::Test
{
protected:
    // Removes the outer layer that runTask adds. The fallback for an unfinished task is a default
    // std::expected, which counts as success, so such a task shows up through the failed
    // expectation here and not through the returned value.
    std::expected<void, BatchNotificationError> send(int succeeded, int failed)
    {
        auto result = test::runTask(m_service.sendBatchNotification(succeeded, failed));
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        return result.value_or(std::expected<void, BatchNotificationError>{});
    }

    // Must stay declared before m_service, since members are initialised in declaration order and
    // the service is built from this pointer.
    std::shared_ptr<test::FakeNotificationCenter> m_center = std::make_shared<test::FakeNotificationCenter>();
    BatchNotificationService m_service{m_center};
};

TEST_F(BatchNotificationServiceTest, BodyFollowsTheCounts)
{
    // A zero count drops its half of the sentence, so 3 and 0 mention no failures. The large
    // numbers pin down that digits are written without group separators: 12345, not 12,345.
    const struct
    {
        int succeeded;
        int failed;
        QString body;
    } rows[] = {
        {3, 0, QStringLiteral("已整理 3 个项目。")},
        {0, 2, QStringLiteral("2 个项目整理失败，原项目已保留。")},
        {3, 2, QStringLiteral("已整理 3 个项目，2 个失败。")},
        {12345, 0, QStringLiteral("已整理 12345 个项目。")},
        {1, 10000, QStringLiteral("已整理 1 个项目，10000 个失败。")},
    };
    // The part after the prefix has the shape of a UUID in upper case without braces.
    static const QRegularExpression identifierForm(
        QStringLiteral("^quorvel\\.batch\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body.toStdString());
        m_center->addedRequests.clear();
        ASSERT_TRUE(send(row.succeeded, row.failed));
        ASSERT_EQ(m_center->addedRequests.size(), 1);
        const QuorvelNotificationRequest& request = m_center->addedRequests.first();
        EXPECT_EQ(request.content.body, row.body);
        EXPECT_EQ(request.content.title, QStringLiteral("Quorvel 整理完成"));
        EXPECT_EQ(request.content.threadIdentifier, QStringLiteral("quorvel.organization"));
        EXPECT_TRUE(request.content.playsDefaultSound);
        EXPECT_TRUE(identifierForm.match(request.identifier).hasMatch()) << request.identifier.toStdString();
    }
}

TEST_F(BatchNotificationServiceTest, SummariesHaveTheirOwnIdentifiersAndOneThread)
{
    // The counts are the same in both calls, so an identifier derived from them alone would fail
    // this test.
    ASSERT_TRUE(send(1, 0));
    ASSERT_TRUE(send(1, 0));
    ASSERT_EQ(m_center->addedRequests.size(), 2);
    EXPECT_NE(m_center->addedRequests[0].identifier, m_center->addedRequests[1].identifier);
    EXPECT_EQ(m_center->addedRequests[0].content.threadIdentifier, m_center->addedRequests[1].content.threadIdentifier);
}

TEST_F(BatchNotificationServiceTest, PostsOnlyWithPermission)
{
    // Only authorized and provisional lead to a post; ephemeral is treated like a missing
    // permission.
    const struct
    {
        Status status;
        bool posts;
    } rows[] = {
        {Status::notDetermined, false}, {Status::denied, false},    {Status::authorized, true},
        {Status::provisional, true},    {Status::ephemeral, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.status));
        m_center->addedRequests.clear();
        m_center->status = row.status;
        // The result is a success whether or not anything was posted, so a caller cannot tell the
        // two apart from it.
        EXPECT_TRUE(send(2, 1)) << "missing permission is not an error";
        EXPECT_EQ(m_center->addedRequests.size(), row.posts ? 1 : 0);
    }
}

TEST_F(BatchNotificationServiceTest, EmptyOrNegativeBatchesNeverReachTheCenter)
{
    // An empty batch succeeds silently, whereas a negative count is an error. One negative value
    // is enough: 5 and -1 are refused although their sum is positive.
    EXPECT_TRUE(send(0, 0));
    const struct
    {
        int succeeded;
        int failed;
    } negative[] = {{-1, 0}, {0, -1}, {-3, -2}, {5, -1}};
    for (const auto& row : negative) {
        SCOPED_TRACE(testing::Message() << row.succeeded << ", " << row.failed);
        const auto result = send(row.succeeded, row.failed);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, BatchNotificationError::Kind::negativeCount);
        EXPECT_EQ(result.error().description(), QStringLiteral("Notification counts cannot be negative."));
    }
    // Read after all the calls above, so a single status check in any of them would fail here. The
    // counts therefore have to be examined before the permission.
    EXPECT_EQ(m_center->statusReads, 0) << "no permission check for an empty or invalid batch";
    EXPECT_TRUE(m_center->addedRequests.isEmpty());
}

TEST_F(BatchNotificationServiceTest, AsksForAlertsAndSoundsAndPassesCenterFailuresOn)
{
    const auto granted = test::runTask(m_service.requestAuthorization());
    // The first test is for a finished task, the second for a call without an error; the answer
    // itself lies one level deeper.
    ASSERT_TRUE(granted && *granted);
    EXPECT_TRUE(**granted);
    ASSERT_EQ(m_center->authorizationRequests.size(), 1);
    EXPECT_EQ(m_center->authorizationRequests.first().toInt(), 6);

    // A refusal is a successful call that answers false, unlike the center failure planted next,
    // which arrives as an error.
    m_center->grantsAuthorization = false;
    const auto refused = test::runTask(m_service.requestAuthorization());
    ASSERT_TRUE(refused && *refused);
    EXPECT_FALSE(**refused);

    m_center->authorizationFailure = NotificationCenterError{QStringLiteral("center is gone")};
    const auto failedRequest = test::runTask(m_service.requestAuthorization());
    ASSERT_TRUE(failedRequest);
    ASSERT_FALSE(*failedRequest);
    EXPECT_EQ(failedRequest->error().description(), QStringLiteral("center is gone"));

    // The authorization failure planted above is still set, yet the send has to report this one,
    // with the center's text passed on unchanged.
    m_center->addFailure = NotificationCenterError{QStringLiteral("too many notifications")};
    const auto failedAdd = send(1, 1);
    ASSERT_FALSE(failedAdd);
    EXPECT_EQ(failedAdd.error().kind, BatchNotificationError::Kind::notificationCenter);
    EXPECT_EQ(failedAdd.error().description(), QStringLiteral("too many notifications"));

    m_center->status = Status::provisional;
    EXPECT_EQ(test::runTask(m_service.authorizationStatus()), Status::provisional);
}

} // namespace
} // namespace quorvel
