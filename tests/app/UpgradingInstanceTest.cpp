/*
 * Checks that a headless session answers status requests over its control socket while its history
 * database is still being upgraded. The fixture writes an old database and hands the session a
 * controller whose history opener waits on a semaphore. The test polls status until the upgrade
 * message appears, releases the semaphore, waits for the start line in the output and then reads
 * the schema version from the file.
 */
#include "ControlSocketTestSupport.h"
#include "app/HeadlessSession.h"
#include "app/QuorvelShellController.h"
#include "controller/QuorvelController.h"
#include "records/SqliteConnection.h"
#include "services/LoginItemService.h"

#include <QDir>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// An instance whose history store is held half-way through its open until the test lets it go.
class UpgradingInstanceTest : public ::testing::Test
{
protected:
    UpgradingInstanceTest()
    {
        QDir().mkpath(m_base.filePath(u"stores"_s));
        // A history as an earlier version left it, so opening it upgrades it.
        auto old = SqliteConnection::open(storePath(u"history.sqlite"_s));
        EXPECT_TRUE(old.has_value());
        // The user_version of 1 marks the file as old; needsUpgrade below compares the file with
        // HistoryStore::schemaVersion.
        EXPECT_TRUE(old->execute(u"CREATE TABLE history_records (id TEXT PRIMARY KEY NOT NULL, file_name TEXT NOT NULL,"
                                 u" source_path TEXT NOT NULL, destination_path TEXT NOT NULL, performed_at REAL NOT "
                                 u"NULL, succeeded INTEGER NOT NULL, error_message TEXT, file_category TEXT NOT NULL,"
                                 u" classifier_version INTEGER NOT NULL, trigger TEXT NOT NULL, operation_kind TEXT "
                                 u"NOT NULL); PRAGMA user_version = 1;"_s)
                        .has_value());
    }
    // A test that stops at a failed assertion can leave the opener waiting, and this lets it go.
    // After a normal run it merely adds a permit that nobody takes.
    ~UpgradingInstanceTest() override { m_gate->release(); }

    [[nodiscard]] QString storePath(const QString& name) const { return m_base.filePath(u"stores/"_s + name); }

    // The returned function captures the fixture, which must therefore outlive the session. The
    // store openers instead hold their own copies of the path and a share of the gate, so they do
    // not reach into the fixture when they run.
    ShellControllerFactory factory()
    {
        return [this] {
            QuorvelControllerStoreFactory stores;
            stores.openMetadataStore = [path = storePath(u"metadata.json"_s)] {
                return LocalMetadataStore::open(path);
            };
            stores.openHistoryStore = [path = storePath(u"history.sqlite"_s), gate = m_gate] {
                // The semaphore starts with no permits, so this blocks until the test calls
                // release(). The permit is used up, and a second open would block again.
                gate->acquire();
                return HistoryStore::open(path);
            };
            stores.openDownloadsIndexStore = [path = storePath(u"index.sqlite"_s)] {
                return DownloadsIndexStore::open(path);
            };
            // This check does not touch the gate, so its result can be reported while the open
            // itself is held.
            stores.needsUpgrade = [path = storePath(u"history.sqlite"_s)] {
                return QuorvelControllerStoreFactory::isOutdatedDatabase(path, HistoryStore::schemaVersion);
            };
            QuorvelControllerDependencies dependencies;
            // The controller gets a plain pointer; the settings stay owned by the fixture.
            dependencies.preferences = &m_settings;
            dependencies.storeFactory = std::move(stores);
            dependencies.loginItemService =
                std::make_unique<LoginItemService>(m_base.filePath(u"autostart.desktop"_s), u"/usr/bin/quorvel"_s);
            dependencies.openFolder = [](const QString&) {};
            return std::make_unique<QuorvelShellController>(
                std::make_unique<QuorvelController>(std::move(dependencies)));
        };
    }

    // Declared first because the initialisers below build their paths from it, and so destroyed
    // last, after the members that use the directory.
    QTemporaryDir m_base;
    RuntimeFolder m_folder{m_base.filePath(u"quorvel"_s), m_base.filePath(u"data"_s)};
    QSettings m_settings{m_base.filePath(u"Quorvel.conf"_s), QSettings::IniFormat};
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    QString m_output;
    QTextStream m_out{&m_output};
};

} // namespace

TEST_F(UpgradingInstanceTest, statusIsAnsweredWhileTheHistoryUpgrades)
{
    HeadlessSession session(m_folder, factory(), m_out);
    ASSERT_TRUE(session.start());

    // Answered at every moment of the upgrade; once the check for an upgrade is done, it says so.
    QJsonObject held;
    // Requests go out from another thread so that this one can keep running the event loop. A
    // missing answer or another message just leads to the next poll, and the last answer is kept
    // for the failure text.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto answer = sendFromAnotherThread(m_folder.controlSocketPath(), {{u"command"_s, u"status"_s}});
            if (!answer)
                return false;
            held = *answer;
            return held.value(u"statusMessage"_s) == QJsonValue(u"正在升级本地记录…"_s);
        },
        5000))
        << QJsonDocument(held).toJson().toStdString();
    EXPECT_EQ(held.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(held.value(u"isPaused"_s), QJsonValue(false));
    EXPECT_FALSE(m_output.contains(u"run 'quorvel setup'"_s)) << "the start has not finished";

    m_gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_output.contains(u"run 'quorvel setup'"_s); }, 10000))
        << m_output.toStdString();
    const auto opened = sendFromAnotherThread(m_folder.controlSocketPath(), {{u"command"_s, u"status"_s}});
    ASSERT_TRUE(opened.has_value());
    EXPECT_NE(opened->value(u"statusMessage"_s), QJsonValue(u"正在升级本地记录…"_s));
    // Opened read-only so that the check cannot itself alter the file. An unreadable version
    // becomes -1 and fails the comparison.
    auto version = SqliteConnection::openReadOnly(storePath(u"history.sqlite"_s));
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->userVersion().value_or(-1), HistoryStore::schemaVersion);
    session.stop();
}
