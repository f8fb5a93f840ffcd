/*
 * Drives the updater through whole runs of the program against a local feed server. launch()
 * stands for a restart: it builds a new updater over the same preferences file, so what survives
 * between launches has to come from that file. Tests set the feed, clock or timeout first, then
 * launch, start a check and wait for it to end before looking at the offer, the status text, the
 * stored record and the number of requests the server saw. The waits process events, since checks
 * finish asynchronously.
 */
#include "LocalAppcastServer.h"

#include "services/QuorvelPendingUpdateStore.h"
#include "services/QuorvelUpdater.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::LocalAppcastServer;

// An upper bound in milliseconds for slow machines; a wait ends as soon as its condition holds, so
// passing tests do not take this long.
constexpr int generousTimeout = 20000;

// Makes one feed item for each pair of shown version and build number. The link ends in the shown
// version, so the address of an opened page tells which item was chosen.
QByteArray feedWith(const QList<std::pair<QByteArray, QByteArray>>& builds)
{
    QByteArray items;
    for (const auto& [shown, build] : builds)
        items += "<item><title>Quorvel " + shown + "</title><link>https://example.org/quorvel/" + shown +
                 "</link><sparkle:version>" + build + "</sparkle:version><sparkle:shortVersionString>" + shown +
                 "</sparkle:shortVersionString></item>\n";
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<title>Quorvel</title>
)" + items +
           "</channel></rss>\n";
}

// Updaters over one preferences file, a local feed, a clock the test sets and an opener that
// records the pages it was asked to open. The running program is version 1.0, build 10.
class QuorvelUpdaterTest : public ::testing::Test
{
protected:
    // Both default items are newer than the running build 10, so a check has to pick the higher
    // one, 12. The address is kept in a member because some tests replace it before launching.
    QuorvelUpdaterTest()
    {
        m_server.respond(200, feedWith({{"1.1", "11"}, {"1.2", "12"}}));
        m_feedUrl = m_server.url();
    }

    // A new run of the program: a fresh view of the preferences file and a new updater.
    QuorvelUpdater& launch(bool starting = true)
    {
        // The old updater works on the current settings object, so it goes before that object is
        // replaced. A reference returned by an earlier launch() is invalid from here on.
        m_updater.reset();
        m_preferences = std::make_unique<QSettings>(m_folder.filePath(u"preferences.ini"_s), QSettings::IniFormat);
        QuorvelUpdaterOptions options;
        options.feedUrl = m_feedUrl;
        // Reads the member at each call, so a test that moves m_now also moves the clock of an
        // updater already running. The feed address and the timeout are copied at launch instead,
        // and changing them later has no effect until the next one.
        options.now = [this] { return m_now; };
        options.openDownloadPage = [this](const QUrl& page) {
            m_openedPages.append(page);
            return true;
        };
        // Without a minimum delay, an automatic check that is due starts without a long real wait.
        options.minimumCheckDelay = 0ms;
        options.fetchTimeout = m_fetchTimeout;
        m_updater = std::make_unique<QuorvelUpdater>(starting, *m_preferences, QuorvelVersionInfo{u"1.0"_s, u"10"_s},
                                                     std::move(options));
        return *m_updater;
    }

    // Runs one manual check to its end. The state is examined right after the call, before events
    // are processed, so the updater must report itself busy before checkForUpdates() returns. A
    // failed ASSERT leaves this helper but not the calling test.
    void checkAndWait(QuorvelUpdater& updater)
    {
        ASSERT_TRUE(updater.canCheckForUpdates());
        updater.checkForUpdates();
        EXPECT_TRUE(updater.isChecking());
        EXPECT_FALSE(updater.canCheckForUpdates());
        EXPECT_EQ(updater.checkStatus(), u"正在检查更新…"_s);
        waitForCheck(updater);
    }

    static void waitForCheck(QuorvelUpdater& updater)
    {
        // qWaitFor processes events while it waits; a plain sleep would keep the reply from being
        // handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !updater.isChecking(); }, generousTimeout));
        EXPECT_TRUE(updater.canCheckForUpdates());
    }

    // Returns the raw stored text, so tests compare it exactly. QJsonObject keeps its keys sorted,
    // which is why "build" stands before "displayVersion" in the expected values.
    [[nodiscard]] QString storedPendingUpdate() const
    {
        return QString::fromUtf8(m_preferences->value(u"Quorvel.PendingUpdate"_s).toByteArray());
    }

    // Members are destroyed in reverse order: the updater goes before the preferences it uses, and
    // these before the folder that holds their file.
    QTemporaryDir m_folder;
    LocalAppcastServer m_server;
    QUrl m_feedUrl;
    // A fixed start in UTC keeps the day arithmetic free of the machine's clock and of daylight
    // saving changes.
    QDateTime m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    std::chrono::milliseconds m_fetchTimeout = 20s;
    QList<QUrl> m_openedPages;
    std::unique_ptr<QSettings> m_preferences;
    std::unique_ptr<QuorvelUpdater> m_updater;
};

TEST_F(QuorvelUpdaterTest, aNewerVersionIsFoundOfferedAndKeptAcrossRestarts)
{
    QuorvelUpdater& first = launch();
    EXPECT_TRUE(first.availableVersion().isEmpty());
    checkAndWait(first);
    EXPECT_EQ(m_server.requestCount(), 1);
    EXPECT_TRUE(m_server.lastRequest().startsWith("GET /appcast.xml HTTP/1.1\r\n"));
    EXPECT_EQ(first.availableVersion(), u"1.2"_s);
    EXPECT_TRUE(first.checkStatus().isEmpty());
    EXPECT_EQ(storedPendingUpdate(), uR"({"build":"12","displayVersion":"1.2"})"_s);

    // Not started: nothing is fetched, the offer comes from the preferences alone.
    QuorvelUpdater& second = launch(false);
    EXPECT_EQ(second.availableVersion(), u"1.2"_s);
    EXPECT_FALSE(second.canCheckForUpdates());
    // Still the one request of the first run.
    EXPECT_EQ(m_server.requestCount(), 1);

    // Installing after a restart fetches the feed again for the release's page.
    QuorvelUpdater& third = launch();
    EXPECT_EQ(third.availableVersion(), u"1.2"_s);
    // The stored record holds a version and a build but no link, so the page has to be looked up
    // in the feed before it can be opened.
    third.userMadeChoice(UpdateChoice::install);
    waitForCheck(third);
    EXPECT_EQ(m_openedPages, QList<QUrl>{QUrl(u"https://example.org/quorvel/1.2"_s)});
    // Installing and dismissing leave the offer as it is.
    third.userMadeChoice(UpdateChoice::install);
    third.userMadeChoice(UpdateChoice::dismiss);
    // The first install caused the second request. The later one opened the page again without a
    // third, because this run already knew the link.
    EXPECT_EQ(m_server.requestCount(), 2);
    EXPECT_EQ(m_openedPages.size(), 2);
    EXPECT_EQ(third.availableVersion(), u"1.2"_s);
    EXPECT_EQ(launch(false).availableVersion(), u"1.2"_s);
}

TEST_F(QuorvelUpdaterTest, aSkippedVersionIsForgottenAndNotOfferedAgainByAutomaticChecks)
{
    QuorvelUpdater& first = launch();
    checkAndWait(first);
    ASSERT_EQ(first.availableVersion(), u"1.2"_s);
    first.userMadeChoice(UpdateChoice::skip);
    EXPECT_TRUE(first.availableVersion().isEmpty());
    EXPECT_FALSE(m_preferences->contains(u"Quorvel.PendingUpdate"_s));
    EXPECT_TRUE(launch(false).availableVersion().isEmpty());

    // The next day's automatic check finds the same build and keeps quiet about it.
    m_now = m_now.addDays(1);
    QuorvelUpdater& second = launch();
    second.setAutomaticallyChecksForUpdates(true);
    // Both conditions are needed: the request is counted before its reply has been handled, so the
    // count alone could end the wait too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requestCount() == 2 && !second.isChecking(); }, generousTimeout));
    EXPECT_TRUE(second.availableVersion().isEmpty());

    // A newer build is offered again, and so is the skipped one when the user asks.
    m_server.respond(200, feedWith({{"1.3", "13"}}));
    // Build 13 was never skipped, so skipping 12 does not hold it back.
    checkAndWait(second);
    EXPECT_EQ(second.availableVersion(), u"1.3"_s);
    second.userMadeChoice(UpdateChoice::skip);
    m_server.respond(200, feedWith({{"1.2", "12"}, {"1.3", "13"}}));
    // Build 13 has just been skipped, yet a check the user starts offers it again, and prefers it
    // to build 12 in the same feed.
    checkAndWait(second);
    EXPECT_EQ(second.availableVersion(), u"1.3"_s);
}

TEST_F(QuorvelUpdaterTest, aStoredUpdateNoNewerThanTheRunningBuildIsRemovedAtLaunch)
{
    struct Row
    {
        QString build;
        QString expectedVersion;
    };
    // The running build is 10. Equal (10, 10.0) and older (9) records go, while 10.1 stays. An
    // empty expected version also means that the key must be gone.
    const QList<Row> rows{{u"10"_s, {}}, {u"10.0"_s, {}}, {u"9"_s, {}}, {u"10.1"_s, u"shown"_s}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.build.toStdString());
        {
            QSettings preferences(m_folder.filePath(u"preferences.ini"_s), QSettings::IniFormat);
            QuorvelPendingUpdateStore(preferences).record(u"shown"_s, row.build);
        }
        // Launched without starting, so the record is judged from the preferences alone and no
        // check can affect the result.
        QuorvelUpdater& updater = launch(false);
        EXPECT_EQ(updater.availableVersion(), row.expectedVersion);
        EXPECT_EQ(m_preferences->contains(u"Quorvel.PendingUpdate"_s), !row.expectedVersion.isEmpty());
    }
}

TEST_F(QuorvelUpdaterTest, aFeedOfferingNothingNewerSaysSo)
{
    // The highest item equals the running build; equal does not count as newer.
    m_server.respond(200, feedWith({{"0.9", "9"}, {"1.0", "10"}}));
    QuorvelUpdater& updater = launch();
    checkAndWait(updater);
    EXPECT_TRUE(updater.availableVersion().isEmpty());
    EXPECT_EQ(updater.checkStatus(), u"Quorvel 已是最新版本。"_s);
    EXPECT_FALSE(m_preferences->contains(u"Quorvel.PendingUpdate"_s));
}

TEST_F(QuorvelUpdaterTest, aBrokenOrUnreachableFeedIsReportedAndChangesNothing)
{
    struct Row
    {
        const char* what;
        std::function<void()> arrange;
        QString expectedStatusStart;
    };
    // The order of the rows matters, because changes to the server, the address and the timeout
    // last into the following rows. The oversized reply is 2 << 20 bytes, 2048 KB against the
    // limit of 1024 KB.
    const QList<Row> rows{
        {"malformed", [this] { m_server.respond(200, "<rss><channel><item>"); },
         u"检查更新失败：更新信息不是有效的 XML"_s},
        {"not a feed", [this] { m_server.respond(200, "<html><body>Welcome</body></html>"); },
         u"检查更新失败：更新信息不是 RSS 订阅"_s},
        {"missing", [this] { m_server.respond(404, "gone"); }, u"检查更新失败：更新服务器返回 HTTP 404。"_s},
        {"too large", [this] { m_server.respond(200, QByteArray(2 << 20, 'x')); },
         u"检查更新失败：更新信息超过 1024 KB，已停止下载。"_s},
        {"unreachable", [this] { m_feedUrl = LocalAppcastServer::unreachableUrl(); },
         u"检查更新失败：无法连接更新服务器（"_s},
        {"silent",
         [this] {
             // The previous row pointed the address elsewhere, so it has to be set back to the
             // local server.
             m_feedUrl = m_server.url();
             m_server.stayQuiet();
             m_fetchTimeout = 300ms;
         },
         u"检查更新失败：更新服务器在 0.3 秒内没有响应。"_s},
        {"trickling",
         [this] {
             m_server.trickle();
             m_fetchTimeout = 400ms;
         },
         u"检查更新失败：更新服务器在 0.4 秒内没有响应。"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            // Each row starts with build 11 on record, newer than the running build 10, so the
            // checks below can tell whether the failure left it alone.
            QSettings preferences(m_folder.filePath(u"preferences.ini"_s), QSettings::IniFormat);
            QuorvelPendingUpdateStore(preferences).record(u"1.1"_s, u"11"_s);
        }
        row.arrange();
        QuorvelUpdater& updater = launch();
        checkAndWait(updater);
        // Compares the beginning only, since a message may go on with details such as the network
        // error's own text.
        EXPECT_TRUE(updater.checkStatus().startsWith(row.expectedStatusStart)) << updater.checkStatus().toStdString();
        EXPECT_EQ(updater.availableVersion(), u"1.1"_s);
        EXPECT_EQ(storedPendingUpdate(), uR"({"build":"11","displayVersion":"1.1"})"_s);
    }
}

TEST_F(QuorvelUpdaterTest, automaticChecksRunAtMostOnceADayAcrossRestarts)
{
    QuorvelUpdater& first = launch();
    EXPECT_FALSE(first.automaticallyChecksForUpdates());
    EXPECT_EQ(first.nextAutomaticCheck(), std::nullopt);
    first.setAutomaticallyChecksForUpdates(true);
    // With no earlier check on record, the first one is due at once.
    EXPECT_EQ(first.nextAutomaticCheck(), m_now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requestCount() == 1 && !first.isChecking(); }, generousTimeout));
    const QDateTime firstCheck = m_now;
    // The next check is counted from the time of the last one, so it falls exactly one day later.
    EXPECT_EQ(first.nextAutomaticCheck(), firstCheck.addDays(1));

    // Relaunched within the day: the check waits for the day to pass.
    m_now = firstCheck.addSecs(23 * 3600);
    QuorvelUpdater& second = launch();
    EXPECT_TRUE(second.automaticallyChecksForUpdates());
    EXPECT_EQ(second.nextAutomaticCheck(), firstCheck.addDays(1));
    // Real time has to pass here: a check started too early would need a moment to reach the
    // server and be counted.
    QTest::qWait(300);
    EXPECT_EQ(m_server.requestCount(), 1);

    // A second check while one runs is refused.
    m_server.stayQuiet();
    // Exactly one day later is already due; the interval does not have to be exceeded.
    m_now = firstCheck.addDays(1);
    QuorvelUpdater& third = launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return third.isChecking(); }, generousTimeout));
    EXPECT_FALSE(third.canCheckForUpdates());
    // Must do nothing, since the silent server keeps the automatic check running.
    third.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requestCount() == 2; }, generousTimeout));
    // Leaves time for an unwanted third request to arrive before the count is compared again.
    QTest::qWait(200);
    EXPECT_EQ(m_server.requestCount(), 2);

    // Switched off, nothing is scheduled even when a day has passed.
    third.setAutomaticallyChecksForUpdates(false);
    m_now = firstCheck.addDays(5);
    EXPECT_EQ(launch().nextAutomaticCheck(), std::nullopt);
}

TEST_F(QuorvelUpdaterTest, withoutAFeedNothingCanBeChecked)
{
    struct Row
    {
        QUrl feed;
        QString expectedStatus;
    };
    // No address at all gives no message, while an unsupported one is named in the status. Plain
    // http is refused here because the host is not the local machine.
    const QList<Row> rows{
        {QUrl(), QString()},
        {QUrl(u"ftp://example.org/appcast.xml"_s),
         u"更新地址无效，只支持 https:// 地址（http:// 仅限本机）：ftp://example.org/appcast.xml"_s},
        {QUrl(u"http://example.org/appcast.xml"_s),
         u"更新地址无效，只支持 https:// 地址（http:// 仅限本机）：http://example.org/appcast.xml"_s},
        {QUrl(u"/home/user/appcast.xml"_s),
         u"更新地址无效，只支持 https:// 地址（http:// 仅限本机）：/home/user/appcast.xml"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feed.toString().toStdString());
        m_feedUrl = row.feed;
        QuorvelUpdater& updater = launch();
        EXPECT_FALSE(updater.canCheckForUpdates());
        // Switching on must have no effect without a usable feed, and must not be saved either, or
        // a later run would find the setting on.
        updater.setAutomaticallyChecksForUpdates(true);
        EXPECT_FALSE(updater.automaticallyChecksForUpdates());
        EXPECT_FALSE(m_preferences->contains(QuorvelUpdater::automaticChecksKey));
        updater.checkForUpdates();
        EXPECT_FALSE(updater.isChecking());
        EXPECT_EQ(updater.checkStatus(), row.expectedStatus);
    }
    // Gives stray requests from any of the rows time to show up before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(m_server.requestCount(), 0);
}

} // namespace
} // namespace quorvel
