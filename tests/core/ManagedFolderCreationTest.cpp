/*
 * Checks that the archive engine's target folders appear under their final names only once they
 * are marked, even after a crash or a race. The engine builds each one under a hidden temporary
 * name, marks it and then moves it into place. The tests replace single file operations with
 * wrappers that throw or interfere and then call the real one, so a failure lands at a chosen
 * step. They then inspect the tree, and removeAbandonedNewFolders is expected to clear what a
 * crash left behind.
 */
#include "core/ArchiveEngine.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace Marker = QuorvelDirectoryOwnershipMarker;

// The two days take different routes: today gets a day folder directly in the root, while the
// earlier day of the same month goes inside a month folder, so two levels must be created.
const ArchiveDay today{2024, 6, 20};
const ArchiveDay oldDay{2024, 6, 5};
const QString month = QStringLiteral("Month 2024-06");
const QString day = QStringLiteral("Month 2024-06/Day 2024-06-05");

// The process stopping dead: nothing after the throwing operation runs.
struct SimulatedCrash
{
};

QStringList entries(const QString& folder)
{
    // Hidden entries are included because the temporary folders start with a dot and would
    // otherwise go unnoticed. Dropping "." and ".." makes an empty list mean an empty folder.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList temporaryEntries(const QString& folder)
{
    return entries(folder).filter(QRegularExpression(QStringLiteral("^\\.quorvel-new-[0-9a-f]{16}$")));
}

class ManagedFolderCreationTest : public ::testing::Test
{
protected:
    QString root() const { return tree.root(); }

    test::TemporaryTree tree;
    // A named time zone keeps the results independent of the machine's own setting.
    ArchiveEngine engine{ArchiveCalendar(QTimeZone("Europe/Berlin"))};
};

TEST_F(ManagedFolderCreationTest, CrashBeforeMarkingLeavesOnlyAHiddenFolderThatCleanupRemoves)
{
    const struct
    {
        const char* name;
        int crashAtMark; // 1: the month container, 2: the day folder
        QString holdsLeftover;
    } rows[] = {
        {"crash while creating the month folder", 1, QString()},
        {"crash while creating the day folder", 2, month},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Counted afresh for each row. The month folder is marked first and the day folder second,
        // so crashing at 2 leaves a finished month behind.
        int marks = 0;
        ArchiveFileOperations operations = ArchiveFileOperations::live();
        // The capture copies the original function before the assignment replaces it; through a
        // reference the wrapper would end up calling itself.
        operations.markFolder = [&, live = operations.markFolder](const QString& folder,
                                                                  const std::optional<QString>& date) {
            // Throwing before the real call leaves the folder created but unmarked, the state a
            // process death would leave.
            if (++marks == row.crashAtMark)
                throw SimulatedCrash{};
            return live(folder, date);
        };
        const ArchiveEngine crashing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
        EXPECT_THROW(static_cast<void>(crashing.prepareTargetFolder(oldDay, today, root())), SimulatedCrash);

        // No folder under a routed name that is not marked: only a hidden one in the level's parent.
        const QString leftoverParent = row.holdsLeftover.isEmpty() ? root() : tree.path(row.holdsLeftover);
        EXPECT_EQ(temporaryEntries(leftoverParent).size(), 1);
        // One entry in both rows: the temporary folder itself in the first, the finished month
        // folder in the second.
        EXPECT_EQ(entries(root()).size(), 1);
        if (!row.holdsLeftover.isEmpty()) {
            EXPECT_TRUE(Marker::isManagedContainer(tree.path(month)));
        }
        EXPECT_FALSE(tree.exists(day));

        // The next attempt creates the routed folders marked; the cleanup removes what the crash left.
        const auto next = engine.prepareTargetFolder(oldDay, today, root());
        ASSERT_TRUE(next.succeeded) << next.errorMessage.value_or(QString()).toStdString();
        EXPECT_TRUE(next.wasCreated);
        EXPECT_EQ(next.ownershipDateIdentifier, QStringLiteral("2024-06-05"));
        EXPECT_EQ(Marker::dateIdentifier(tree.path(day)), QStringLiteral("2024-06-05"));
        EXPECT_TRUE(Marker::isManagedContainer(tree.path(month)));

        EXPECT_EQ(engine.removeAbandonedNewFolders(root()), 1);
        EXPECT_EQ(entries(root()), QStringList{month});
        EXPECT_EQ(entries(tree.path(month)), QStringList{QStringLiteral("Day 2024-06-05")});
        // The rows share one tree, so the root must be empty again before the next one.
        QDir(tree.path(month)).removeRecursively();
    }
}

TEST_F(ManagedFolderCreationTest, NameTakenBeforeTheRenameLeavesTheExistingFolderAsItIs)
{
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.moveItem = [&, live = operations.moveItem](const QString& from, const QString& to) {
        // The user's folder appears after the engine has decided to create its own and just before
        // the move, so the move meets a name that is taken.
        if (to == tree.path(QStringLiteral("Day 2024-06-20")))
            tree.writeFile(QStringLiteral("Day 2024-06-20/user.txt"), "the user's"); // the race
        return live(from, to);
    };
    const ArchiveEngine racing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);

    const auto result = racing.prepareTargetFolder(today, today, root());
    // Losing the race still counts as success, since a usable folder exists at the target;
    // wasCreated tells the caller it is not the engine's.
    ASSERT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
    EXPECT_FALSE(result.wasCreated);
    EXPECT_FALSE(result.ownershipDateIdentifier) << "read from the existing folder, never written on it";
    EXPECT_FALSE(Marker::dateIdentifier(tree.path(QStringLiteral("Day 2024-06-20"))));
    EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20/user.txt")), QByteArray("the user's"));
    EXPECT_EQ(entries(root()), QStringList{QStringLiteral("Day 2024-06-20")}) << "temporary folder removed";
}

TEST_F(ManagedFolderCreationTest, ParentThatVanishedIsNotRecreatedUnmarked)
{
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.syncFolder = [&, live = operations.syncFolder](const QString& folder) {
        // The month folder is in place; someone removes it at once.
        if (folder == root()) {
            // rmdir works on an empty folder alone, so this also shows that nothing has been
            // placed in the month folder yet.
            EXPECT_TRUE(QDir().rmdir(tree.path(month)));
        }
        return live(folder);
    };
    const ArchiveEngine racing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);

    const auto result = racing.prepareTargetFolder(oldDay, today, root());
    // With its parent gone the day folder cannot be put in place. The engine has to report
    // failure, because building the missing path on the way would leave a month folder without a
    // marker.
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(entries(root()).isEmpty()) << "no unmarked month folder, no temporary folder";
}

TEST_F(ManagedFolderCreationTest, CleanupRemovesOnlyEmptyTemporaryFoldersWhereTheEngineCreatesFolders)
{
    // Sixteen hex digits after the prefix, the same form as a name the engine makes.
    const QString leftover = QStringLiteral(".quorvel-new-0123456789abcdef");
    tree.makeDirectory(leftover);
    tree.makeDirectory(QStringLiteral("Year 2023"));
    ASSERT_TRUE(Marker::markContainer(tree.path(QStringLiteral("Year 2023"))));
    tree.makeDirectory(QStringLiteral("Year 2023/Month 2023-12/") + leftover);
    ASSERT_TRUE(Marker::markContainer(tree.path(QStringLiteral("Year 2023/Month 2023-12"))));
    // This name fits the pattern too, so its content is all that keeps it from being removed.
    tree.writeFile(QStringLiteral(".quorvel-new-fedcba9876543210/kept.txt")); // holds something: not ours to drop
    tree.makeDirectory(QStringLiteral("Projects/") + leftover);               // the user's folder: never looked into
    tree.makeDirectory(QStringLiteral(".hidden"));
    // A year folder the user made, which a month folder was being created in.
    tree.makeDirectory(QStringLiteral("Year 2024/") + leftover);

    // The three are the leftovers in the root, in the marked month of 2023 and in the unmarked
    // "Year 2024". For the last one the folder's name is enough to have it searched, while
    // "Projects" is passed over.
    EXPECT_EQ(engine.removeAbandonedNewFolders(root()), 3);
    EXPECT_FALSE(tree.exists(QStringLiteral("Year 2024/") + leftover));
    EXPECT_TRUE(tree.exists(QStringLiteral("Year 2024")));
    EXPECT_FALSE(tree.exists(leftover));
    EXPECT_FALSE(tree.exists(QStringLiteral("Year 2023/Month 2023-12/") + leftover));
    EXPECT_TRUE(tree.exists(QStringLiteral(".quorvel-new-fedcba9876543210/kept.txt")));
    EXPECT_TRUE(tree.exists(QStringLiteral("Projects/") + leftover));
    // Empty and hidden is not enough to be removed; the name has to fit the temporary pattern as
    // well.
    EXPECT_TRUE(tree.exists(QStringLiteral(".hidden")));
}

} // namespace
} // namespace quorvel
