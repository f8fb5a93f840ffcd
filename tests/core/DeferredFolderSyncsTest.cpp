/*
 * Checks that file moves sharing a batch leave their folder syncs to the batch, and that a sync
 * failure reaches the right move results. The fixture wraps the real sync operation so that each
 * call is recorded and a chosen folder can be made to fail. Tests prepare the day folders, move
 * files, call sync on the batch and, where warnings matter, then apply its outcome to each result.
 */
#include "core/DeferredFolderSyncs.h"
#include "core/ArchiveEngine.h"
#include "core/FileSystemIdentity.h"
#include "support/TemporaryTree.h"

#include <QFileInfo>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Moves made under one batch: the day folders are synced when the batch says so, once each, and a
// failed sync turns the successes into that folder into warnings.
class DeferredFolderSyncsTest : public ::testing::Test
{
protected:
    DeferredFolderSyncsTest()
    {
        operations = ArchiveFileOperations::live();
        // The init-capture copies the real function before the assignment replaces it; calling
        // operations.syncFolder from inside would recurse. The lambda also holds this, so engines
        // built from these operations must not outlive the fixture.
        operations.syncFolder = [this, live = operations.syncFolder](const QString& folder) {
            // Recorded before the failure check, so failed attempts count as well.
            synced.append(folder);
            if (failingFolder && folder.endsWith(*failingFolder))
                return std::expected<void, QString>(std::unexpected(QStringLiteral("disk gone")));
            return live(folder);
        };
    }

    // Creates the file first, because its identity is read from disk and handed to the move. With
    // a null syncs the move syncs its folder itself.
    ArchiveFileMoveResult move(const ArchiveEngine& engine, const QString& name, const ArchiveDay& day,
                               DeferredFolderSyncs* syncs)
    {
        const QString source = tree.writeFile(name);
        return engine.moveFile(source, day, today, tree.root(), FileSystemIdentity::identifier(source, false, false),
                               std::nullopt, syncs);
    }

    test::TemporaryTree tree;
    ArchiveFileOperations operations;
    QStringList synced;
    // Matched against the end of the path, since the root is temporary. It is read at each sync,
    // so a test can set it after building its engine.
    std::optional<QString> failingFolder;
    const ArchiveDay today{2024, 6, 20};
    const ArchiveDay yesterday{2024, 6, 19};
};

TEST_F(DeferredFolderSyncsTest, EachDayFolderIsSyncedOnceWhenTheBatchEnds)
{
    const ArchiveEngine engine(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
    ASSERT_TRUE(engine.prepareTargetFolder(today, today, tree.root()).succeeded);
    ASSERT_TRUE(engine.prepareTargetFolder(yesterday, today, tree.root()).succeeded);
    // Forget whatever preparing the folders recorded, so that only syncs caused by the moves are
    // counted.
    synced.clear();

    DeferredFolderSyncs syncs;
    QList<ArchiveFileMoveResult> results;
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")})
        results.append(move(engine, name, today, &syncs));
    results.append(move(engine, QStringLiteral("d.txt"), yesterday, &syncs));
    for (const ArchiveFileMoveResult& result : results) {
        ASSERT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
        EXPECT_TRUE(QFileInfo::exists(result.destinationPath));
    }
    EXPECT_TRUE(synced.isEmpty()) << "nothing is synced before the batch ends";

    syncs.sync(engine.operations());
    // Three moves into one folder and one into the other must give two entries. Both lists are
    // sorted because the order of syncing is not part of the check.
    QStringList expected{tree.path(QStringLiteral("Day 2024-06-20")), tree.path(QStringLiteral("Day 2024-06-19"))};
    expected.sort();
    synced.sort();
    EXPECT_EQ(synced, expected);
    syncs.sync(engine.operations());
    EXPECT_EQ(synced.size(), 2) << "a folder synced once is not synced again";

    // Without a batch the move syncs its folder itself.
    synced.clear();
    EXPECT_TRUE(move(engine, QStringLiteral("e.txt"), today, nullptr).succeeded);
    EXPECT_EQ(synced, QStringList{tree.path(QStringLiteral("Day 2024-06-20"))});
}

TEST_F(DeferredFolderSyncsTest, AFailedSyncWarnsOnlyAboutTheMovesIntoThatFolder)
{
    const ArchiveEngine engine(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
    ASSERT_TRUE(engine.prepareTargetFolder(today, today, tree.root()).succeeded);
    ASSERT_TRUE(engine.prepareTargetFolder(yesterday, today, tree.root()).succeeded);
    // Set only after both folders are prepared, so the failure can strike no earlier than the
    // moves.
    failingFolder = QStringLiteral("Day 2024-06-19");
    DeferredFolderSyncs syncs;
    ArchiveFileMoveResult intoFailing = move(engine, QStringLiteral("a.txt"), yesterday, &syncs);
    ArchiveFileMoveResult intoHealthy = move(engine, QStringLiteral("b.txt"), today, &syncs);
    ArchiveFileMoveResult refused; // a move that failed earlier keeps its own message
    refused.sourcePath = tree.path(QStringLiteral("gone.txt"));
    // This path lies in the failing folder, so only the earlier failure can keep the sync warning
    // off this result.
    refused.destinationPath = tree.path(QStringLiteral("Day 2024-06-19/gone.txt"));
    refused.errorMessage = QStringLiteral("refused");
    ASSERT_TRUE(intoFailing.succeeded && intoHealthy.succeeded);

    // The sync has to come before applyTo, which relies on the outcomes it leaves in the batch.
    syncs.sync(engine.operations());
    for (ArchiveFileMoveResult* result : {&intoFailing, &intoHealthy, &refused})
        syncs.applyTo(*result);
    // The file has already moved, so the result stays a success and the sync error appears only as
    // a prefixed message.
    EXPECT_TRUE(intoFailing.succeeded);
    EXPECT_EQ(intoFailing.errorMessage, ArchiveEngine::folderSyncWarningPrefix() + QStringLiteral("disk gone"));
    EXPECT_EQ(intoHealthy.errorMessage, std::nullopt);
    EXPECT_EQ(refused.errorMessage, QStringLiteral("refused"));
}

} // namespace
} // namespace quorvel
