/*
 * Runs the notification service and its freedesktop center against a fake server on a private bus.
 * A test calls the service, the center turns the call into D-Bus traffic, and the server's records
 * show what arrived. Signals sent by the server go back the same way and are seen through the
 * center. Each test creates its own server or leaves it out, which is how a missing one is tried.
 */
#include "services/FreedesktopNotificationCenter.h"
#include "services/BatchNotificationService.h"

#include "FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TaskRunner.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Status = NotificationAuthorizationStatus;

class FreedesktopNotificationCenterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.isValid()) << m_bus.errorString().toStdString(); }

    std::expected<void, BatchNotificationError> send(int succeeded, int failed)
    {
        auto result = test::runTask(m_service.sendBatchNotification(succeeded, failed));
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        // An unfinished task has already been recorded as a failure above. The default
        // std::expected returned in its place holds success, so the caller carries on and does not
        // read an error that was never set.
        return result.value_or(std::expected<void, BatchNotificationError>{});
    }

    // Declared first because the center takes its address, and therefore destroyed last. The
    // service shares the center with the fixture, so tests can ask the center directly what it
    // remembers.
    test::PrivateSessionBus m_bus;
    std::shared_ptr<FreedesktopNotificationCenter> m_center =
        std::make_shared<FreedesktopNotificationCenter>(m_bus.address());
    BatchNotificationService m_service{m_center};
};

TEST_F(FreedesktopNotificationCenterTest, SummariesReachTheServerGroupedAndIdentified)
{
    test::FakeNotificationServer server(m_bus.address());
    ASSERT_TRUE(server.isServing());
    EXPECT_EQ(test::runTask(m_service.authorizationStatus()), Status::authorized);

    ASSERT_TRUE(send(3, 0));
    ASSERT_TRUE(send(0, 0));
    ASSERT_TRUE(send(0, 2));
    ASSERT_TRUE(send(3, 2));

    const QStringList expectedBodies{QStringLiteral("已整理 3 个项目。"),
                                     QStringLiteral("2 个项目整理失败，原项目已保留。"),
                                     QStringLiteral("已整理 3 个项目，2 个失败。")};
    // The size must match before the loop uses the same index on both lists.
    ASSERT_EQ(server.notifications().size(), expectedBodies.size()) << "(0, 0) posts nothing";
    QSet<QString> requestIdentifiers;
    for (qsizetype index = 0; index < expectedBodies.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& notification = server.notifications()[index];
        EXPECT_EQ(notification.applicationName, QStringLiteral("Quorvel"));
        EXPECT_EQ(notification.summary, QStringLiteral("Quorvel 整理完成"));
        EXPECT_EQ(notification.body, expectedBodies[index]);
        EXPECT_EQ(notification.hints.value(QStringLiteral("x-kde-origin-name")).toString(),
                  QStringLiteral("quorvel.organization"));
        EXPECT_EQ(notification.hints.value(QStringLiteral("category")).toString(),
                  QStringLiteral("quorvel.organization"));
        EXPECT_EQ(notification.hints.value(QStringLiteral("sound-name")).toString(),
                  QStringLiteral("message-new-instant"));
        // The identifier travels as a hint, and the center must give the same one back for the
        // server's numeric id. That link matters because closing and action signals carry only the
        // number.
        const QString requestIdentifier = notification.hints.value(QStringLiteral("x-quorvel-request-id")).toString();
        EXPECT_TRUE(requestIdentifier.startsWith(QStringLiteral("quorvel.batch."))) << requestIdentifier.toStdString();
        EXPECT_EQ(m_center->requestIdentifier(notification.id), requestIdentifier);
        requestIdentifiers.insert(requestIdentifier);
    }
    // A set keeps duplicates once, so three entries mean three different identifiers.
    EXPECT_EQ(requestIdentifiers.size(), expectedBodies.size()) << "every summary has its own request identifier";
}

TEST_F(FreedesktopNotificationCenterTest, ClosedNotificationsAreForgotten)
{
    test::FakeNotificationServer server(m_bus.address());
    ASSERT_TRUE(server.isServing());
    ASSERT_TRUE(send(1, 0));
    ASSERT_TRUE(send(2, 0));
    ASSERT_EQ(server.notifications().size(), 2);
    // The server gives ids in the order of the sends, so these belong to (1, 0) and (2, 0).
    const uint closed = server.notifications()[0].id;
    const uint open = server.notifications()[1].id;

    server.close(closed);
    // The signal crosses the bus and is handled by the event loop, so the result is polled for up
    // to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_center->requestIdentifier(closed); }, 5000));
    // Checked after the close was handled, which shows that just the named id was dropped.
    EXPECT_TRUE(m_center->requestIdentifier(open));
}

TEST_F(FreedesktopNotificationCenterTest, WithoutAServerPermissionStaysUndeterminedAndNothingFails)
{
    EXPECT_EQ(test::runTask(m_service.authorizationStatus()), Status::notDetermined);
    const auto granted = test::runTask(m_service.requestAuthorization());
    // The value has three layers: the optional says that the task finished, the expected that the
    // request raised no error, and the bool inside is the answer. A missing server is a plain
    // false, not an error.
    ASSERT_TRUE(granted && *granted);
    EXPECT_FALSE(**granted);
    EXPECT_TRUE(send(3, 0)) << "no permission: silently nothing";

    // A server that appears later sees none of it, and is then recognised.
    test::FakeNotificationServer server(m_bus.address());
    ASSERT_TRUE(server.isServing());
    EXPECT_EQ(test::runTask(m_service.authorizationStatus()), Status::authorized);
    EXPECT_TRUE(server.notifications().isEmpty());
}

TEST_F(FreedesktopNotificationCenterTest, WithoutABusPermissionStaysUndeterminedAndNothingFails)
{
    // A center of its own, since the fixture's has a working bus. Here not even the connection
    // exists, and the outcome must equal that of a bus without a server.
    auto unconnected = std::make_shared<FreedesktopNotificationCenter>(QStringLiteral("unix:path=/nonexistent/bus"));
    BatchNotificationService service(unconnected);
    EXPECT_EQ(test::runTask(service.authorizationStatus()), Status::notDetermined);
    const auto granted = test::runTask(service.requestAuthorization());
    ASSERT_TRUE(granted && *granted);
    EXPECT_FALSE(**granted);
    // Sending still counts as success: without permission there is nothing to report to the
    // caller.
    const auto sent = test::runTask(service.sendBatchNotification(1, 1));
    ASSERT_TRUE(sent);
    EXPECT_TRUE(*sent);
}

TEST_F(FreedesktopNotificationCenterTest, AServerRefusalIsPassedOn)
{
    test::FakeNotificationServer server(m_bus.address());
    ASSERT_TRUE(server.isServing());
    // Just Notify is made to fail; the server keeps its name and answers its other calls. The
    // error therefore comes from posting, and the server's text must come through unchanged.
    server.failNotificationsWith(QStringLiteral("Do not disturb"));
    const auto result = send(1, 0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, BatchNotificationError::Kind::notificationCenter);
    EXPECT_EQ(result.error().description(), QStringLiteral("Do not disturb"));
}

// A summary of filed items offers to take the batch back, as a button where the server shows buttons.
struct ActionCase
{
    const char* name;
    QStringList capabilities;
    bool undoable; // the summary names its batch
    // True just when the server lists "actions" and the summary names a batch; the rows below
    // leave out one or the other.
    bool showsButton;
};

class NotificationActionTest : public FreedesktopNotificationCenterTest,
                               public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(NotificationActionTest, TheUndoButtonIsShownOnlyWhereItCanBeChosenAndNamesItsBatch)
{
    const ActionCase& row = GetParam();
    test::FakeNotificationServer server(m_bus.address());
    ASSERT_TRUE(server.isServing());
    // Set before anything is sent, so the center cannot have asked for the default list, which has
    // no "actions".
    server.setCapabilities(row.capabilities);
    QList<std::pair<QString, QString>> chosen;
    m_center->setActionHandler([&chosen](const QString& request, const QString& key) {
        chosen.append({request, key});
    });

    const QUuid batch = QUuid::createUuid();
    const auto sent =
        test::runTask(m_service.sendBatchNotification(5, 0, row.undoable ? std::optional(batch) : std::nullopt));
    ASSERT_TRUE(sent && *sent);
    ASSERT_EQ(server.notifications().size(), 1);
    const auto& notification = server.notifications()[0];
    // D-Bus actions are a flat list of key and label pairs, so one button takes two strings.
    EXPECT_EQ(notification.actions, row.showsButton
                                        ? QStringList({QStringLiteral("undo-batch"), QStringLiteral("撤销整理")})
                                        : QStringList());
    if (!row.showsButton)
        return;

    // The foreign id goes first on purpose of order: signals from one connection arrive in
    // sequence, so once the second has been handled the first has been too. Exactly one entry in
    // chosen then proves that the foreign one was ignored.
    server.invokeAction(notification.id + 100, QStringLiteral("undo-batch")); // someone else's notification
    server.invokeAction(notification.id, QStringLiteral("undo-batch"));
    ASSERT_TRUE(QTest::qWaitFor([&chosen] { return !chosen.isEmpty(); }));
    ASSERT_EQ(chosen.size(), 1);
    // The batch is recovered from the request identifier and the key alone, with no lookup in the
    // service object. The same identifier with the key "default" yields no batch.
    EXPECT_EQ(BatchNotificationService::batchToUndo(chosen[0].first, chosen[0].second), batch);
    EXPECT_EQ(BatchNotificationService::batchToUndo(chosen[0].first, QStringLiteral("default")), std::nullopt);
}

// The row's name becomes part of the test's name, where googletest allows no spaces.
INSTANTIATE_TEST_SUITE_P(
    ServersAndSummaries, NotificationActionTest,
    ::testing::Values(ActionCase{"buttons", {QStringLiteral("body"), QStringLiteral("actions")}, true, true},
                      ActionCase{"noButtons", {QStringLiteral("body")}, true, false},
                      ActionCase{"nothingToTakeBack", {QStringLiteral("actions")}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
