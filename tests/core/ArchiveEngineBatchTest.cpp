#include "core/ArchiveEngineBatch.h"
#include "core/DeferredFolderSyncs.h"
#include "core/FileSystemIdentity.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A batch resolves the authorised root once; every path below it is still checked per move, and a
// root that stops being the folder it was when the batch began lets nothing more through.
class ArchiveEngineBatchTest : public ::testing::Test
{
protected:
    // Writes `relative` and moves it by `source` (the same file, possibly reached another way).
    ArchiveFileMoveResult move(const QString& root, const QString& relative, DeferredFolderSyncs& syncs,
                               std::optional<QString> source = std::nullopt)
    {
        const QString written = tree.writeFile(relative);
        if (!source)
            source = written;
        return engine.moveFile(*source, today, today, root, FileSystemIdentity::identifier(*source, false, false),
                               std::nullopt, &syncs);
    }

    test::TemporaryTree tree;
    ArchiveEngine engine{ArchiveCalendar(QTimeZone("Europe/Berlin"))};
    const ArchiveDay today{2024, 6, 20};
    const QString dayFolder = QStringLiteral("Day 2024-06-20");
};

TEST_F(ArchiveEngineBatchTest, MovesUnderTheBatchRootAndUnderAnotherRootAreCheckedAgainstTheirOwnRoot)
{
    const QString downloads = tree.makeDirectory(QStringLiteral("Downloads"));
    const QString other = tree.makeDirectory(QStringLiteral("Other"));
    ASSERT_TRUE(engine.prepareTargetFolder(today, today, downloads).succeeded);
    ASSERT_TRUE(engine.prepareTargetFolder(today, today, other).succeeded);
    DeferredFolderSyncs syncs;
    {
        const ArchiveEngineBatch batch(engine, downloads);
        const struct
        {
            QString root;
            QString relative;
            QString filed;
        } rows[] = {
            {downloads, QStringLiteral("Downloads/a.txt"),
             QStringLiteral("Downloads/") + dayFolder + QStringLiteral("/a.txt")},
            {downloads, QStringLiteral("Downloads/sub/b.txt"),
             QStringLiteral("Downloads/") + dayFolder + QStringLiteral("/b.txt")},
            {other, QStringLiteral("Other/c.txt"), QStringLiteral("Other/") + dayFolder + QStringLiteral("/c.txt")},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.relative.toStdString());
            const ArchiveFileMoveResult result = move(row.root, row.relative, syncs);
            EXPECT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
            EXPECT_TRUE(tree.exists(row.filed));
            EXPECT_FALSE(tree.exists(row.relative));
        }
        // A source outside the root it names is refused under the batch as without one.
        const ArchiveFileMoveResult outside = move(downloads, QStringLiteral("Other/d.txt"), syncs);
        EXPECT_FALSE(outside.succeeded);
        EXPECT_TRUE(tree.exists(QStringLiteral("Other/d.txt")));
    }
    syncs.sync(engine.operations());
}

TEST_F(ArchiveEngineBatchTest, ARootReplacedByALinkDuringTheBatchLetsNoFurtherMoveThrough)
{
    const QString downloads = tree.makeDirectory(QStringLiteral("Downloads"));
    ASSERT_TRUE(engine.prepareTargetFolder(today, today, downloads).succeeded);
    DeferredFolderSyncs syncs;
    const ArchiveEngineBatch batch(engine, downloads);
    ASSERT_TRUE(move(downloads, QStringLiteral("Downloads/first.txt"), syncs).succeeded);

    // The folder goes elsewhere and a link to it takes its name: the same names now lead outside the
    // folder the batch was given.
    ASSERT_TRUE(QDir(tree.root()).rename(QStringLiteral("Downloads"), QStringLiteral("Elsewhere")));
    tree.makeSymbolicLink(QStringLiteral("Downloads"), tree.path(QStringLiteral("Elsewhere")));
    const ArchiveFileMoveResult second =
        move(downloads, QStringLiteral("Elsewhere/second.txt"), syncs, downloads + QStringLiteral("/second.txt"));
    EXPECT_FALSE(second.succeeded);
    EXPECT_TRUE(tree.exists(QStringLiteral("Elsewhere/second.txt")));
    EXPECT_FALSE(tree.exists(QStringLiteral("Elsewhere/") + dayFolder + QStringLiteral("/second.txt")));
    EXPECT_TRUE(tree.exists(QStringLiteral("Elsewhere/") + dayFolder + QStringLiteral("/first.txt")));
}

} // namespace
} // namespace quorvel
