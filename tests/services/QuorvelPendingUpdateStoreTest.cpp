/*
 * Checks how a found update is remembered in the preferences as one JSON value under a single key.
 * The tests write through record() or plant raw values, then call pendingUpdate() with a running
 * build number. That call returns the record while it is newer than the running build and
 * otherwise deletes it, so reading can change the file. The fixture's temporary folder outlives
 * the individual QSettings objects, which lets a test reopen the same file.
 */
#include "services/QuorvelPendingUpdateStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class QuorvelPendingUpdateStoreTest : public ::testing::Test
{
protected:
    // A fresh view of the preferences file, as after a restart.
    std::unique_ptr<QSettings> openPreferences()
    {
        return std::make_unique<QSettings>(m_folder.filePath(u"preferences.ini"_s), QSettings::IniFormat);
    }

    QTemporaryDir m_folder;
};

TEST_F(QuorvelPendingUpdateStoreTest, recordsExactlyTheTwoKeysAndReadsThemBackAfterARestart)
{
    {
        // The inner scope matters: destroying the QSettings writes its changes out before the file
        // is opened again below.
        auto preferences = openPreferences();
        QuorvelPendingUpdateStore(*preferences).record(u"2.1"_s, u"210"_s);
    }
    auto preferences = openPreferences();
    const QJsonDocument stored = QJsonDocument::fromJson(preferences->value(u"Quorvel.PendingUpdate"_s).toByteArray());
    ASSERT_TRUE(stored.isObject());
    // Comparing the whole object makes an additional key fail, not just a missing or wrong one.
    EXPECT_EQ(stored.object(), (QJsonObject{{u"displayVersion"_s, u"2.1"_s}, {u"build"_s, u"210"_s}}));

    QuorvelPendingUpdateStore store(*preferences);
    EXPECT_EQ(store.pendingUpdate(u"200"_s), (QuorvelPendingUpdateInfo{u"2.1"_s, u"210"_s}));
    // Asking again finds it again: a newer record is kept.
    EXPECT_EQ(store.pendingUpdate(u"209.9"_s), (QuorvelPendingUpdateInfo{u"2.1"_s, u"210"_s}));
}

TEST_F(QuorvelPendingUpdateStoreTest, removesARecordThatIsNotNewerOrCannotBeDecoded)
{
    struct Row
    {
        const char* what;
        QVariant stored;
        QString runningBuild;
    };
    // The first three rows are sound records that are not newer; 210.0 counts as equal to 210. The
    // others run as build 1, which is older than 210, so being undecodable is the one reason left
    // for their removal.
    const QList<Row> rows{
        {"same build", R"({"displayVersion":"2.1","build":"210"})"_ba, u"210"_s},
        {"equivalent build", R"({"displayVersion":"2.1","build":"210"})"_ba, u"210.0"_s},
        {"older build", R"({"displayVersion":"2.1","build":"210"})"_ba, u"300"_s},
        {"not JSON", "{displayVersion"_ba, u"1"_s},
        {"a JSON array", R"(["2.1","210"])"_ba, u"1"_s},
        {"build missing", R"({"displayVersion":"2.1"})"_ba, u"1"_s},
        {"build a number", R"({"displayVersion":"2.1","build":210})"_ba, u"1"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto preferences = openPreferences();
        // Planted directly instead of through record(), which takes a version and a build and so
        // could not produce the malformed values.
        preferences->setValue(u"Quorvel.PendingUpdate"_s, row.stored);
        QuorvelPendingUpdateStore store(*preferences);
        EXPECT_EQ(store.pendingUpdate(row.runningBuild), std::nullopt);
        EXPECT_FALSE(preferences->contains(u"Quorvel.PendingUpdate"_s));
        // A second settings object on the same path must see the key gone as well.
        EXPECT_FALSE(openPreferences()->contains(u"Quorvel.PendingUpdate"_s));
    }
}

TEST_F(QuorvelPendingUpdateStoreTest, nothingRecordedMeansNothingPendingAndNothingWritten)
{
    auto preferences = openPreferences();
    // An unrelated key shows that the lookup neither adds a key of its own nor removes someone
    // else's.
    preferences->setValue(u"Quorvel.IsPaused"_s, true);
    QuorvelPendingUpdateStore store(*preferences);
    EXPECT_EQ(store.pendingUpdate(u"1"_s), std::nullopt);
    EXPECT_EQ(preferences->allKeys(), QStringList{u"Quorvel.IsPaused"_s});
}

} // namespace
} // namespace quorvel
