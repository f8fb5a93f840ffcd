#include "platform/DurableFile.h"

#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"
#include "support/WithoutPrivileges.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

namespace quorvel {
namespace {

using test::TemporaryTree;
using Step = DurableFile::Failure::Step;

// Every name in the folder, hidden ones included: a temporary file left behind shows up here.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(DurableFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile)
{
    TemporaryTree tree;
    const QString path = tree.path(QStringLiteral("state.json"));
    // Longer, then shorter, then empty: nothing of an earlier content may remain.
    for (const QByteArray& bytes : {QByteArray(200'000, 'a'), QByteArrayLiteral("{\"short\":1}"), QByteArray()}) {
        SCOPED_TRACE(bytes.size());
        const auto written = DurableFile::write(path, bytes);
        ASSERT_TRUE(written.has_value()) << written.error().description().toStdString();
        EXPECT_EQ(tree.read(QStringLiteral("state.json")), bytes);
        EXPECT_EQ(entriesOf(tree.root()), QStringList{QStringLiteral("state.json")});
    }
}

TEST(DurableFileTest, WriteThatCannotBeginReplacesNothing)
{
    TemporaryTree tree;
    tree.writeFile(QStringLiteral("occupied/inside.txt"));
    for (const QString& path :
         {tree.path(QStringLiteral("missing/state.json")), tree.path(QStringLiteral("occupied"))}) {
        SCOPED_TRACE(path.toStdString());
        const auto written = DurableFile::write(path, QByteArrayLiteral("new"));
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().step, Step::write);
        EXPECT_EQ(written.error().path, path);
        EXPECT_TRUE(written.error().description().startsWith(QStringLiteral("Cannot write “") + path + u'”'));
    }
    EXPECT_EQ(entriesOf(tree.root()), QStringList{QStringLiteral("occupied")});
    EXPECT_EQ(entriesOf(tree.path(QStringLiteral("occupied"))), QStringList{QStringLiteral("inside.txt")});
}

// A folder its user may write into but not read: the rename succeeds, the folder cannot be opened
// to sync it, and the write must not claim to be durable.
TEST(DurableFileTest, FolderThatCannotBeSyncedFailsTheWrite)
{
    TemporaryTree tree;
    const QString folder = tree.makeDirectory(QStringLiteral("write-only"));
    const QString path = tree.path(QStringLiteral("write-only/state.json"));
    tree.writeFile(QStringLiteral("write-only/state.json"), QByteArrayLiteral("old"));
    // Open to every user (the write may run as "nobody"), the folder without read permission.
    ASSERT_EQ(::chmod(PosixPath::encode(tree.root()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(PosixPath::encode(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(PosixPath::encode(folder).constData(), 0333), 0);

    const QString description = test::textWithoutPrivileges([&path] {
        const auto written = DurableFile::write(path, QByteArrayLiteral("new content"));
        return written ? QString() : written.error().description();
    });
    ASSERT_EQ(::chmod(PosixPath::encode(folder).constData(), 0700), 0);

    EXPECT_EQ(description, QStringLiteral("Cannot sync folder “") + folder + QStringLiteral("”: ") +
                               PosixFileSystem::errorDescription(EACCES));
    // The rename itself went through: the new content is complete and nothing else is left.
    EXPECT_EQ(tree.read(QStringLiteral("write-only/state.json")), QByteArrayLiteral("new content"));
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("state.json")});
}

TEST(DurableFileTest, SyncingAFolderReportsWhyItCannotBeOpened)
{
    TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("plain.txt"));
    EXPECT_TRUE(DurableFile::syncFolder(tree.root()).has_value());
    struct Row
    {
        QString folder;
        int error;
    };
    for (const Row& row : {Row{tree.path(QStringLiteral("missing")), ENOENT}, Row{file, ENOTDIR}}) {
        SCOPED_TRACE(row.folder.toStdString());
        const auto synced = DurableFile::syncFolder(row.folder);
        ASSERT_FALSE(synced.has_value());
        EXPECT_EQ(synced.error(),
                  (DurableFile::Failure{Step::syncFolder, row.folder, PosixFileSystem::errorDescription(row.error)}));
    }
}

} // namespace
} // namespace quorvel
