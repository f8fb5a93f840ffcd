/*
 * Runs a controller that opens its own databases, with a version 1 history whose upgrade is held
 * back and with a history already at the current schema, and checks separately how a database file
 * is judged outdated. The held case depends on order: write the old file, take the hold, start the
 * controller, inspect the waiting state, then release. Progress is observed through the
 * controller's state and through flags set by detached coroutines.
 */
#include "ControllerTestEnvironment.h"
#include "HeldStoreUpgrade.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "records/HistoryStore.h"
#include "records/SqliteConnection.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::HeldUpgrade;
using test::writeFirstVersionHistory;

// Returns -1 both when the file cannot be opened and when its version cannot be read, so a
// comparison with a real version fails instead of dereferencing an empty result.
std::int64_t versionOf(const QString& path)
{
    auto connection = SqliteConnection::openReadOnly(path);
    if (!connection)
        return -1;
    return connection->userVersion().value_or(-1);
}

// Task and flag are taken by value and so live in the coroutine frame, which lets the caller drop
// the returned task and go on. A false flag means the wrapped task has not completed.
QCoro::Task<> markWhenDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

TEST(StoreOpeningTest, AHistoryBeingUpgradedLeavesTheStateReadableAndSaysSo)
{
    ControllerTestEnvironment environment;
    const auto historyPath = HistoryStore::defaultDatabasePath();
    ASSERT_TRUE(historyPath.has_value());
    writeFirstVersionHistory(*historyPath);
    // Without a version 1 file there would be nothing to upgrade, and the wait for the notice
    // below would time out.
    ASSERT_EQ(versionOf(*historyPath), 1);

    // Taken before the controller is started, so the upgrade cannot finish ahead of the checks on
    // the waiting state.
    auto held = std::make_unique<HeldUpgrade>(environment);
    const auto controller = environment.makeController(/*injectStores=*/false);
    // Declared after the controller: released before the controller's end waits for the open.
    const std::unique_ptr<HeldUpgrade> releasing = std::move(held);
    const ControllerState& state = controller->state();
    auto started = std::make_shared<bool>(false);
    markWhenDone(controller->start(), started);

    // Waiting runs the event loop, which the pending start needs to make progress.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state.statusMessage() == QuorvelController::upgradingRecordsMessage(); }, 5000))
        << state.statusMessage().toStdString();
    EXPECT_FALSE(*started);
    EXPECT_FALSE(controller->areStoresOpen());
    // Nothing reads as failed meanwhile.
    EXPECT_FALSE(state.isPaused());
    const QJsonObject printed = state.toJson();
    EXPECT_EQ(printed.value(u"statusMessage"_s), QJsonValue(QuorvelController::upgradingRecordsMessage()));
    // The old history already holds one record, counted as 1 after the release; until then the
    // count stays at 0.
    EXPECT_EQ(printed.value(u"historyTotalCount"_s), QJsonValue(0));
    // A caller that needs the records waits for them instead of being told they are missing.
    auto onboarded = std::make_shared<bool>(false);
    markWhenDone(controller->completeOnboarding(false, false), onboarded);
    // Gives an onboarding that failed to wait 100 ms of event loop time to finish and set its
    // flag.
    QTest::qWait(100);
    EXPECT_FALSE(*onboarded);

    releasing->release();
    // Both flags are needed: the status message checked at the end comes from onboarding, not from
    // the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *started && *onboarded; }, 10000));
    EXPECT_TRUE(controller->areStoresOpen());
    EXPECT_EQ(versionOf(*historyPath), HistoryStore::schemaVersion);
    EXPECT_EQ(state.historyTotalCount(), 1);
    ASSERT_EQ(state.recentOperations().size(), 1);
    EXPECT_EQ(state.recentOperations().constFirst().fileName, u"old.pdf"_s);
    EXPECT_FALSE(state.isPaused());
    // The upgrade notice is gone once done; the refusal of onboarding without a folder replaced it.
    EXPECT_EQ(state.statusMessage(), u"请先授权“下载”文件夹。"_s);
}

TEST(StoreOpeningTest, ACurrentHistoryOpensWithoutAnUpgradeNotice)
{
    ControllerTestEnvironment environment;
    const auto historyPath = HistoryStore::defaultDatabasePath();
    ASSERT_TRUE(historyPath.has_value());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(*historyPath).absolutePath()));
    // The result is a temporary, so what it holds is released at the end of this statement, before
    // the controller opens the same file.
    ASSERT_TRUE(HistoryStore::open(*historyPath).has_value());
    EXPECT_FALSE(QuorvelControllerStoreFactory::isOutdatedDatabase(*historyPath, HistoryStore::schemaVersion));

    const auto controller = environment.makeController(/*injectStores=*/false);
    QList<QString> messages;
    // Collects each message as it changes, connected before the start, because a notice that was
    // shown briefly and then replaced would not be visible in the final state.
    QObject::connect(&controller->state(), &ControllerState::statusMessageChanged, controller.get(),
                     [&] { messages.append(controller->state().statusMessage()); });
    ASSERT_TRUE(test::runVoidTask(controller->start()));
    EXPECT_TRUE(controller->areStoresOpen());
    EXPECT_FALSE(messages.contains(QuorvelController::upgradingRecordsMessage()));
    EXPECT_FALSE(controller->state().isPaused());
}

TEST(StoreOpeningTest, OnlyAnExistingDatabaseOfAnEarlierVersionIsOutdated)
{
    test::TemporaryTree tree;
    struct Row
    {
        const char* name;
        QByteArray script; // empty: no file
        bool outdated;
    };
    // Judged against version 3: 1 is outdated, 3 and 4 are not. "SELECT 1;" creates nothing, so
    // that file keeps SQLite's default version 0 and still does not count as outdated, although 0
    // is below 3.
    const Row rows[] = {
        {"missing", {}, false},
        {"new and empty", "SELECT 1;", false},
        {"first version", "CREATE TABLE t (x); PRAGMA user_version = 1;", true},
        {"current", "CREATE TABLE t (x); PRAGMA user_version = 3;", false},
        {"a later version", "CREATE TABLE t (x); PRAGMA user_version = 4;", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = tree.path(QString::fromLatin1(row.name) + u".sqlite"_s);
        // The connection closes at the end of this block, before the file is judged.
        if (!row.script.isEmpty()) {
            auto connection = SqliteConnection::open(path);
            ASSERT_TRUE(connection.has_value());
            ASSERT_TRUE(connection->execute(QString::fromLatin1(row.script)).has_value());
        }
        EXPECT_EQ(QuorvelControllerStoreFactory::isOutdatedDatabase(path, 3), row.outdated);
    }
}

} // namespace
} // namespace quorvel
