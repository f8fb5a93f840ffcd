/*
 * Exercises DownloadsBookmarkStore on real directories in a temporary tree, with an INI file as
 * its settings. Saving a folder writes one byte value, a JSON object with the folder's resolved
 * path and its directory identity. Resolving reads that value back and checks it against what is
 * now on disk, and beginAccessingDownloadsFolder builds on the same saved value to hand out an
 * access token. The tests compare the stored bytes before and after failures, because a failed
 * operation must leave the earlier authorisation as it was. The last two tests need no store: they
 * cover the error texts and the comparison with the standard Downloads folder.
 */
#include "services/DownloadsBookmarkStore.h"
#include "services/SecurityScopedFolderAccess.h"
#include "services/StandardDownloadsFolder.h"

#include "ScopedEnvironmentVariable.h"
#include "core/FileSystemIdentity.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

using Kind = DownloadsBookmarkError::Kind;

// Gives each test its own tree, settings file and existing Downloads folder, with nothing saved
// yet.
class DownloadsBookmarkStoreTest : public ::testing::Test
{
protected:
    DownloadsBookmarkStoreTest()
        : m_settingsPath(m_tree.path(QStringLiteral("preferences/Quorvel.conf"))),
          m_settings(m_settingsPath, QSettings::IniFormat),
          m_store(m_settings, QString::fromUtf16(DownloadsBookmarkStore::defaultBookmarkKey)),
          m_downloads(m_tree.makeDirectory(QStringLiteral("home/Downloads")))
    {
    }

    // What another process would read from the preferences file.
    QVariant storedValue() const
    {
        QSettings reader(m_settingsPath, QSettings::IniFormat);
        return reader.value(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark"));
    }

    // Goes around the store to plant values that saveBookmark would not write. The key is spelled
    // out here and in storedValue(), so both must follow any change to defaultBookmarkKey, or the
    // store would not see what is planted.
    void storeRaw(const QVariant& value)
    {
        m_settings.setValue(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark"), value);
    }

    // The order of these members matters: the settings path comes from the tree, the settings open
    // that path, and the store is built on the settings. Destruction runs in reverse, so the tree
    // outlives the settings that write into it.
    test::TemporaryTree m_tree;
    QString m_settingsPath;
    QSettings m_settings;
    DownloadsBookmarkStore m_store;
    QString m_downloads;
};

TEST_F(DownloadsBookmarkStoreTest, SavesResolvesAndClearsTheAuthorisation)
{
    EXPECT_FALSE(m_store.hasSavedBookmark());
    const auto before = m_store.resolveBookmark(true);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().description(), QStringLiteral("No Downloads folder authorization has been saved."));

    ASSERT_TRUE(m_store.saveBookmark(m_downloads));
    EXPECT_TRUE(m_store.hasSavedBookmark());
    const auto resolution = m_store.resolveBookmark(true);
    ASSERT_TRUE(resolution) << resolution.error().description().toStdString();
    EXPECT_EQ(resolution->url, m_downloads);
    EXPECT_FALSE(resolution->wasStale);
    EXPECT_FALSE(resolution->rebuiltStaleBookmark);

    // The bookmark is a byte value holding the folder's path and directory identity, and nothing else is written.
    const QVariant stored = storedValue();
    // The type is part of the format: a string under the same key does not count as a saved
    // bookmark, as UnreadableBookmarksAreReportedAsSuch shows.
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);
    const QJsonObject object = QJsonDocument::fromJson(stored.toByteArray()).object();
    EXPECT_EQ(object.value(QStringLiteral("path")).toString(), m_downloads);
    EXPECT_EQ(object.value(QStringLiteral("identity")).toString(),
              FileSystemIdentity::identifier(m_downloads, true, false).value_or(QString()));
    EXPECT_EQ(QSettings(m_settingsPath, QSettings::IniFormat).allKeys(),
              QStringList{QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark")});

    m_store.clearBookmark();
    EXPECT_FALSE(m_store.hasSavedBookmark());
    EXPECT_FALSE(storedValue().isValid());
    const auto after = m_store.resolveBookmark(false);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().kind, Kind::noSavedBookmark);
}

TEST_F(DownloadsBookmarkStoreTest, ALinkedDownloadsFolderIsAuthorisedAsTheFolderItLeadsTo)
{
    // The link is resolved when saving, not when resolving. The stored path is the target, so
    // home/LinkedDownloads plays no part once the bookmark exists.
    const QString otherDisk = m_tree.makeDirectory(QStringLiteral("mnt/data/Downloads"));
    const QString link = m_tree.makeSymbolicLink(QStringLiteral("home/LinkedDownloads"), otherDisk);

    ASSERT_TRUE(m_store.saveBookmark(link));
    const auto resolution = m_store.resolveBookmark(true);
    ASSERT_TRUE(resolution) << resolution.error().description().toStdString();
    EXPECT_EQ(resolution->url, otherDisk);
    EXPECT_EQ(QJsonDocument::fromJson(storedValue().toByteArray()).object().value(QStringLiteral("path")).toString(),
              otherDisk);
}

TEST_F(DownloadsBookmarkStoreTest, AFolderThatIsGoneOrReplacedDoesNotResolveAndTheBookmarkIsKept)
{
    // Lies outside the Downloads folder, so a folder moved here survives both the change and the
    // clean-up at the end of a row.
    const QString parked = m_tree.makeDirectory(QStringLiteral("parked"));
    const struct
    {
        const char* name;
        std::function<void()> change;
        Kind expected;
        QString description;
    } rows[] = {
        {"removed", [&] { ASSERT_TRUE(QDir(m_downloads).removeRecursively()); }, Kind::authorizedFolderMissing,
         QStringLiteral("The authorized Downloads folder is no longer at ") + m_downloads + u'.'},
        {"moved away and another made in its place",
         [&] {
             // Moving the old folder aside instead of deleting it keeps it in existence, so the
             // new directory cannot be handed the old one's inode number. The path is right again
             // but the identity differs, which gives "replaced" and not "missing".
             ASSERT_TRUE(QDir().rename(m_downloads, parked + QStringLiteral("/old")));
             ASSERT_TRUE(QDir().mkpath(m_downloads));
         },
         Kind::authorizedFolderReplaced,
         QStringLiteral("The folder at ") + m_downloads + QStringLiteral(" is not the authorized Downloads folder.")},
        {"replaced by a file",
         [&] {
             ASSERT_TRUE(QDir(m_downloads).removeRecursively());
             m_tree.writeFile(QStringLiteral("home/Downloads"));
         },
         Kind::authorizedFolderMissing,
         QStringLiteral("The authorized Downloads folder is no longer at ") + m_downloads + u'.'},
        {"replaced by a link to the same folder",
         [&] {
             // The link leads to the very directory that was authorised, and it still counts as
             // missing: the saved path itself has to be a real directory, not a link to one.
             ASSERT_TRUE(QDir().rename(m_downloads, parked + QStringLiteral("/linked")));
             m_tree.makeSymbolicLink(QStringLiteral("home/Downloads"), parked + QStringLiteral("/linked"));
         },
         Kind::authorizedFolderMissing,
         QStringLiteral("The authorized Downloads folder is no longer at ") + m_downloads + u'.'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from a real folder and a fresh bookmark. The clean-up of the previous
        // row removed the folder, so the new one has to be saved again for its own identity to be
        // recorded.
        ASSERT_TRUE(QDir().mkpath(m_downloads));
        ASSERT_TRUE(m_store.saveBookmark(m_downloads));
        const QByteArray saved = storedValue().toByteArray();

        // An ASSERT that fails inside one of these lambdas leaves only the lambda; the checks
        // below still run for that row.
        row.change();
        const auto resolution = m_store.resolveBookmark(true);
        ASSERT_FALSE(resolution);
        EXPECT_EQ(resolution.error().kind, row.expected);
        EXPECT_EQ(resolution.error().description(), row.description);
        EXPECT_FALSE(m_store.beginAccessingDownloadsFolder(true, true));
        EXPECT_EQ(storedValue().toByteArray(), saved) << "a failed resolution never clears or rewrites the bookmark";

        // Handles whatever the row left behind. This call removes a file or a link but not a
        // directory, and it has to come first: with the link gone, the recursive removal cannot go
        // through it into the parked folder.
        QFile::remove(m_downloads);
        QDir(m_downloads).removeRecursively();
    }
}

TEST_F(DownloadsBookmarkStoreTest, UnreadableBookmarksAreReportedAsSuch)
{
    // The real identity is used so that rows with a faulty path fail for the path alone.
    const QString identity = FileSystemIdentity::identifier(m_downloads, true, false).value_or(QString());
    const auto bookmark = [](const QJsonObject& object) { return QJsonDocument(object).toJson(); };
    // Each row breaks one rule of the format: a JSON object, with both members present, the path a
    // string that is absolute and free of "..", and the identity in its proper form. The ".." row
    // names the existing Downloads folder and is still refused, so the path is judged as text and
    // not only by where it leads.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"not JSON", QByteArrayLiteral("\x00\x01bookmark")},
        {"empty", QByteArray()},
        {"an array", QByteArrayLiteral("[]")},
        {"no identity", bookmark({{QStringLiteral("path"), m_downloads}})},
        {"no path", bookmark({{QStringLiteral("identity"), identity}})},
        {"relative path",
         bookmark({{QStringLiteral("path"), QStringLiteral("Downloads")}, {QStringLiteral("identity"), identity}})},
        {"path with ..", bookmark({{QStringLiteral("path"), m_downloads + QStringLiteral("/../Downloads")},
                                   {QStringLiteral("identity"), identity}})},
        {"identity not an identity",
         bookmark({{QStringLiteral("path"), m_downloads}, {QStringLiteral("identity"), QStringLiteral("v2:x")}})},
        {"path a number", bookmark({{QStringLiteral("path"), 7}, {QStringLiteral("identity"), identity}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        storeRaw(row.bytes);
        EXPECT_TRUE(m_store.hasSavedBookmark()) << "any byte value counts as saved";
        const auto resolution = m_store.resolveBookmark(true);
        ASSERT_FALSE(resolution);
        EXPECT_EQ(resolution.error().kind, Kind::malformedBookmark);
        EXPECT_EQ(resolution.error().description(),
                  QStringLiteral("The saved Downloads folder authorization is unreadable."));
    }

    // A value of another type is treated as if nothing had been saved, which is a different error
    // from a byte value that cannot be read.
    storeRaw(QStringLiteral("not a byte value"));
    EXPECT_FALSE(m_store.hasSavedBookmark());
    const auto resolution = m_store.resolveBookmark(true);
    ASSERT_FALSE(resolution);
    EXPECT_EQ(resolution.error().kind, Kind::noSavedBookmark);
}

TEST_F(DownloadsBookmarkStoreTest, AFolderThatCannotBeAuthorisedLeavesTheSavedBookmarkAlone)
{
    ASSERT_TRUE(m_store.saveBookmark(m_downloads));
    const QByteArray saved = storedValue().toByteArray();
    const QString file = m_tree.writeFile(QStringLiteral("home/notes.txt"));
    const QString missing = m_tree.path(QStringLiteral("home/Missing"));
    // Unlike the link to an existing folder that could be saved earlier, this one has no target to
    // resolve to.
    const QString danglingLink = m_tree.makeSymbolicLink(QStringLiteral("home/Dangling"), missing);

    for (const QString& folder : {file, missing, danglingLink, QString()}) {
        SCOPED_TRACE(folder.toStdString());
        // The new folder must be checked before anything is written; otherwise a failed refresh
        // would cost the user the authorisation that still works.
        const auto result = m_store.refreshBookmark(folder);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, Kind::unableToCreateBookmark);
        EXPECT_TRUE(result.error().description().contains(folder));
        EXPECT_EQ(storedValue().toByteArray(), saved);
    }
}

TEST_F(DownloadsBookmarkStoreTest, AccessTokenOpensTheResolvedFolderAndStopsOnce)
{
    const auto missing = m_store.beginAccessingDownloadsFolder(true, true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Kind::noSavedBookmark);

    ASSERT_TRUE(m_store.saveBookmark(m_downloads));
    // Both settings must behave alike for an ordinary folder, with the scope reported as active
    // even when it is not required. Each pass gets its own token, so the stop in the first pass
    // does not affect the second.
    for (const bool requireSecurityScope : {true, false}) {
        SCOPED_TRACE(requireSecurityScope);
        auto access = m_store.beginAccessingDownloadsFolder(true, requireSecurityScope);
        ASSERT_TRUE(access) << access.error().description().toStdString();
        // Refers to the token owned by access, so it is valid only while access lives, and it sees
        // the effect of the stop() calls made through the pointer.
        const auto& token = **access;
        EXPECT_EQ(token.url(), m_downloads);
        EXPECT_TRUE(token.isSecurityScopeActive());
        EXPECT_FALSE(token.hasStopped());
        (*access)->stop();
        EXPECT_TRUE(token.hasStopped());
        (*access)->stop();
        EXPECT_TRUE(token.hasStopped());
    }
}

// Builds the errors directly, without touching the disk. The text for noSavedBookmark leaves the
// folder out even though one is given.
TEST(DownloadsBookmarkErrorTest, DescriptionsNameTheFolder)
{
    const QString folder = QStringLiteral("/home/ada/Downloads");
    const struct
    {
        Kind kind;
        QString expected;
    } rows[] = {
        {Kind::unableToStartSecurityScopedAccess,
         QStringLiteral("Unable to access the authorized folder at /home/ada/Downloads.")},
        {Kind::noSavedBookmark, QStringLiteral("No Downloads folder authorization has been saved.")},
        {Kind::unableToCreateBookmark,
         QStringLiteral("Unable to authorize the folder at /home/ada/Downloads: it is not an accessible folder.")},
        {Kind::authorizedFolderMissing,
         QStringLiteral("The authorized Downloads folder is no longer at /home/ada/Downloads.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        EXPECT_EQ((DownloadsBookmarkError{row.kind, folder}.description()), row.expected);
    }
}

TEST(StandardDownloadsFolderTest, ComparesFoldersWithLinksResolved)
{
    test::TemporaryTree tree;
    const QString real = tree.makeDirectory(QStringLiteral("disk/Downloads"));
    const QString link = tree.makeSymbolicLink(QStringLiteral("home/Downloads"), real);
    const QString other = tree.makeDirectory(QStringLiteral("home/Documents"));
    // The configuration file names the link, and Downloads under the replaced HOME is that same
    // link. Either way of finding the folder therefore stays inside the temporary tree and does
    // not depend on the account running the test.
    tree.writeFile(QStringLiteral("config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"" + link.toUtf8() + "\"\n");
    const test::ScopedEnvironmentVariable configuration("XDG_CONFIG_HOME",
                                                        tree.path(QStringLiteral("config")).toUtf8());
    const test::ScopedEnvironmentVariable home("HOME", tree.path(QStringLiteral("home")).toUtf8());

    // The answer is the link's target, not the configured path, so a caller must not expect to get
    // back the text from user-dirs.dirs.
    EXPECT_EQ(StandardDownloadsFolder::resolvedPath(), real);
    EXPECT_TRUE(StandardDownloadsFolder::isStandardDownloadsFolder(real));
    // The argument is resolved as well, so the link, with or without a trailing slash, matches
    // just as the real folder does.
    EXPECT_TRUE(StandardDownloadsFolder::isStandardDownloadsFolder(link));
    EXPECT_TRUE(StandardDownloadsFolder::isStandardDownloadsFolder(link + QStringLiteral("/")));
    EXPECT_FALSE(StandardDownloadsFolder::isStandardDownloadsFolder(other));
    EXPECT_FALSE(StandardDownloadsFolder::isStandardDownloadsFolder(QString()));
}

} // namespace
} // namespace quorvel
