/*
 * Checks which folder setup agrees to use as the downloads folder. The fixture builds a small
 * home, a second folder tree standing for another disk, and links between them inside a temporary
 * directory. The tests construct a choice from a home path and a standard downloads path, then
 * call choose() with an optional request, which yields either the accepted path or a message with
 * the reason for refusal.
 */
#include "app/SetupFolderChoice.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

class SetupFolderChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        // The system reports the current directory with links resolved, so home is made canonical
        // too. Otherwise a temporary path that runs through a link would not match what a relative
        // request gives.
        m_home = QDir(m_directory.path()).canonicalPath() + u"/home"_s;
        for (const QString& folder : {u"home/Downloads"_s, u"home/Other"_s, u"disk/Downloads"_s})
            ASSERT_TRUE(QDir(m_directory.path()).mkpath(folder));
        // QFile::link() takes the existing target first and the name of the new link second.
        ASSERT_TRUE(QFile::link(home(u"Downloads"_s), home(u"link-to-Downloads"_s)));
        ASSERT_TRUE(QFile::link(m_home, home(u"link-to-home"_s)));
        QFile file(home(u"file"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    [[nodiscard]] QString home(const QString& relative = {}) const
    {
        return relative.isEmpty() ? m_home : m_home + u'/' + relative;
    }

    QTemporaryDir m_directory;
    QString m_home;
};

} // namespace

TEST_F(SetupFolderChoiceTest, acceptsOnlyTheStandardDownloadsFolderHoweverItIsSpelled)
{
    const QString previous = QDir::currentPath();
    // The current directory belongs to the whole process, so it is put back even when an assertion
    // leaves the test early, and before the fixture removes the temporary tree.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    ASSERT_TRUE(QDir::setCurrent(home()));
    const SetupFolderChoice choice(home(), home(u"Downloads"_s));

    struct Row
    {
        std::optional<QString> requested;
        std::expected<QString, QString> expected;
    };
    const QString notDownloads = SetupFolderChoice::notTheDownloadsFolderMessage();
    // Slashes and dots are cleaned away, but a link keeps its own path: link-to-Downloads comes
    // back as itself, not as its target. The last row has the right folder name in the wrong place
    // and is refused.
    const QList<Row> rows{
        {std::nullopt, home(u"Downloads"_s)},
        {home(u"Downloads/"_s), home(u"Downloads"_s)},
        {u"Downloads"_s, home(u"Downloads"_s)},
        {u"./Other/../Downloads"_s, home(u"Downloads"_s)},
        {home(u"link-to-Downloads"_s), home(u"link-to-Downloads"_s)},
        {home(u"Other"_s), std::unexpected(notDownloads)},
        {m_directory.path() + u"/disk/Downloads"_s, std::unexpected(notDownloads)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requested.value_or(u"(default)"_s).toStdString());
        EXPECT_EQ(choice.choose(row.requested), row.expected);
    }
    EXPECT_EQ(notDownloads, u"请选择当前用户的“下载”文件夹。"_s);
}

TEST_F(SetupFolderChoiceTest, refusesHomeRootAndMissingFoldersWithAReason)
{
    struct Row
    {
        const char* name;
        QString standardDownloads;
        std::optional<QString> requested;
        QStringList mentioned;
    };
    // Rows without a request take the standard folder, so the fault lies in the system's setting
    // and the message has to name XDG_DOWNLOAD_DIR as well.
    const QList<Row> rows{
        {"home given", home(u"Downloads"_s), home(), {u"主文件夹"_s}},
        {"home through a link", home(u"Downloads"_s), home(u"link-to-home"_s), {u"主文件夹"_s}},
        {"home through ..", home(u"Downloads"_s), home(u"Downloads/.."_s), {u"主文件夹"_s}},
        {"root given", home(u"Downloads"_s), u"/"_s, {u"根文件夹"_s}},
        {"download folder set to home", home(), std::nullopt, {u"主文件夹"_s, u"XDG_DOWNLOAD_DIR"_s}},
        {"download folder set to root", u"/"_s, std::nullopt, {u"根文件夹"_s, u"XDG_DOWNLOAD_DIR"_s}},
        {"missing folder", home(u"Downloads"_s), home(u"Missing"_s), {u"does not exist"_s}},
        {"a file", home(u"Downloads"_s), home(u"file"_s), {u"not a folder"_s}},
        {"no download folder known", QString(), std::nullopt, {u"XDG_DOWNLOAD_DIR"_s, u"--folder"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto chosen = SetupFolderChoice(home(), row.standardDownloads).choose(row.requested);
        // error() may be read only when there is no value, so the test stops here if a folder was
        // accepted. The streamed path is evaluated just in that case.
        ASSERT_FALSE(chosen) << chosen->toStdString();
        for (const QString& word : row.mentioned)
            EXPECT_TRUE(chosen.error().contains(word)) << chosen.error().toStdString();
    }
}

TEST_F(SetupFolderChoiceTest, aDownloadsFolderLinkedToAnotherDiskIsAuthorisedThroughEitherPath)
{
    const QString target = m_directory.path() + u"/disk/Downloads"_s;
    // The real folder has to go first, because a link cannot be created under a name that is
    // already taken.
    ASSERT_TRUE(QDir(home(u"Downloads"_s)).removeRecursively());
    ASSERT_TRUE(QFile::link(target, home(u"Downloads"_s)));
    const SetupFolderChoice choice(home(), home(u"Downloads"_s));

    EXPECT_EQ(choice.choose(std::nullopt), home(u"Downloads"_s));
    // Asking for the target directly returns the target's path, not the link in home that leads to
    // it.
    EXPECT_EQ(choice.choose(target), QDir::cleanPath(target));
}
