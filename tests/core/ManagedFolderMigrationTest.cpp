/*
 * Runs ArchiveEngine::migrateManagedFolder against real folders in a temporary tree and checks the
 * outcome it reports as well as what is left on disk. A test first builds the disk state, then
 * takes a descriptor holding the identity of the source and what was found at the target, then
 * starts the migration. That order carries meaning: the descriptor is a snapshot, so changes made
 * after it play the part of events between saving the intent and acting on it. Tests that watch,
 * interrupt or refuse single moves give a separate engine replaced file operations.
 */
#include "core/ArchiveEngine.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixFileSystem.h"
#include "support/TemporaryTree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvel {
namespace {

namespace Marker = QuorvelDirectoryOwnershipMarker;
using State = ManagedFolderMigrationState;

// Where a folder belongs depends on its age relative to this day. Seen from 20 June 2024, 18 June
// stays directly under the root, while 1 June belongs inside its month folder.
const ArchiveDay today{2024, 6, 20};
const QString dayFolder = QStringLiteral("Day 2024-06-01");
const QString monthDayFolder = QStringLiteral("Month 2024-06/Day 2024-06-01");
// Expected both when the token is cancelled before the call and when it is cancelled halfway
// through a merge.
const QString paused = QStringLiteral("目录迁移已暂停。");

// A record without a migration intent.
ManagedFolderDescriptor recorded(const QString& date, const QString& relative, std::optional<QString> identity)
{
    ManagedFolderDescriptor descriptor;
    descriptor.dateIdentifier = date;
    descriptor.relativePath = relative;
    // May be empty; the engine then refuses the record, as it has nothing to compare the folder on
    // disk with.
    descriptor.directoryIdentity = std::move(identity);
    return descriptor;
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary folder cannot go
    // unnoticed. Sorting by name lets tests compare against a fixed list.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// GoogleTest builds a new fixture for each test, so tests do not share a tree. The rows of a table
// inside one test do share it, which is why those loops empty the root after each row.
class ManagedFolderMigrationTest : public ::testing::Test
{
protected:
    QString root() const { return tree.root(); }
    // The value belongs to the folder and not to its path: it stays the same after a rename, and a
    // new folder under the old name gets a different one. Empty when nothing is there.
    std::optional<QString> identity(const QString& relative) const
    {
        return FileSystemIdentity::identifier(tree.path(relative), true, false);
    }
    // A day folder of ours: created and given its date marker.
    QString makeDayFolder(const QString& relative, const QString& date = QStringLiteral("2024-06-01"))
    {
        const QString path = tree.makeDirectory(relative);
        // EXPECT and not ASSERT, because ASSERT macros can only be used in functions returning
        // void. A failed marking is reported, but the test goes on.
        EXPECT_TRUE(Marker::mark(path, date));
        return path;
    }
    // Month and year folders carry a container marker instead of a date. The marker is what
    // permits the engine to remove such a folder once it is empty.
    QString makeContainer(const QString& relative)
    {
        const QString path = tree.makeDirectory(relative);
        EXPECT_TRUE(Marker::markContainer(path));
        return path;
    }
    // The record of `relative` with an intent towards `target`, saved with what is there now.
    ManagedFolderDescriptor intent(const QString& relative, const QString& target,
                                   const QString& date = QStringLiteral("2024-06-01")) const
    {
        // Call this before changing the disk, since the identities are read here. The target must
        // be described in exactly one way: if it exists, its identity is set and the absent flag
        // is false; if not, the identity is empty and the flag is true. The engine refuses an
        // intent with neither or both.
        ManagedFolderDescriptor descriptor = recorded(date, relative, identity(relative));
        descriptor.pendingRelativePath = target;
        descriptor.pendingDestinationIdentity = identity(target);
        descriptor.pendingDestinationExpectedAbsent = !tree.exists(target);
        return descriptor;
    }
    // Without a token the call cannot be cancelled from the test. The reference day is a parameter
    // so that a test can let the year change.
    ManagedFolderMigrationResult migrate(const ManagedFolderDescriptor& descriptor,
                                         const std::shared_ptr<ArchiveMigrationCancellationToken>& token = {},
                                         const ArchiveDay& reference = today) const
    {
        return engine.migrateManagedFolder(descriptor, reference, root(), token);
    }

    test::TemporaryTree tree;
    // A named zone keeps the calendar from depending on the zone of the machine that runs the
    // tests.
    ArchiveEngine engine{ArchiveCalendar(QTimeZone("Europe/Berlin"))};
};

// Neither the month folder nor the day folder inside it exists, so the engine has to create and
// mark the container before it can move the day folder in.
TEST_F(ManagedFolderMigrationTest, FirstMoveIntoANewMonthFolderCreatesItMarked)
{
    makeDayFolder(dayFolder);
    tree.writeFile(dayFolder + QStringLiteral("/report.pdf"), "report");
    const auto descriptor = intent(dayFolder, monthDayFolder);
    // Stops here if the target already exists, because the test would then exercise a merge
    // instead of a move of the whole folder.
    ASSERT_TRUE(descriptor.pendingDestinationExpectedAbsent);

    const auto result = migrate(descriptor);
    EXPECT_EQ(result.state, State::moved) << result.errorMessage.value_or(QString()).toStdString();
    EXPECT_FALSE(result.errorMessage);
    // The descriptor comes back with its intent still in it. The new place is reported separately
    // in expectedRelativePath, so updating the record is up to the caller.
    EXPECT_EQ(result.descriptor, descriptor);
    EXPECT_EQ(result.expectedRelativePath, monthDayFolder);
    EXPECT_EQ(result.sourcePath, tree.path(dayFolder));
    EXPECT_EQ(result.destinationPath, tree.path(monthDayFolder));

    EXPECT_TRUE(Marker::isManagedContainer(tree.path(QStringLiteral("Month 2024-06"))));
    // An equal identity shows that the folder itself was renamed; a copy would be a new folder
    // with another identity.
    EXPECT_EQ(identity(monthDayFolder), descriptor.directoryIdentity) << "moved whole";
    EXPECT_EQ(Marker::dateIdentifier(tree.path(monthDayFolder)), QStringLiteral("2024-06-01"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/report.pdf")), QByteArray("report"));
    EXPECT_EQ(entries(root()), QStringList{QStringLiteral("Month 2024-06")}) << "no temporary folder left";
}

// The target already holds a.txt and Photos/x.jpg. These clash with items of the source, while
// b.txt and Photos/y.jpg do not, so both kinds are covered at the top level and in a subfolder.
TEST_F(ManagedFolderMigrationTest, MergesItemByItemUnderFreeNamesAndSyncsEveryReceivingFolder)
{
    makeDayFolder(dayFolder);
    tree.writeFile(dayFolder + QStringLiteral("/a.txt"), "new a");
    tree.writeFile(dayFolder + QStringLiteral("/b.txt"), "b");
    tree.writeFile(dayFolder + QStringLiteral("/Photos/x.jpg"), "new x");
    tree.writeFile(dayFolder + QStringLiteral("/Photos/y.jpg"), "y");
    makeContainer(QStringLiteral("Month 2024-06"));
    makeDayFolder(monthDayFolder);
    tree.writeFile(monthDayFolder + QStringLiteral("/a.txt"), "old a");
    tree.writeFile(monthDayFolder + QStringLiteral("/Photos/x.jpg"), "old x");
    const auto destinationIdentity = identity(monthDayFolder);

    // Every move must be followed by a sync of the folder it put an item into.
    QStringList unsynced;
    int moves = 0;
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The init capture copies the live function before the assignment replaces it. Capturing
    // operations by reference and calling its moveItem would make the wrapper call itself without
    // end.
    operations.moveItem = [&, live = operations.moveItem](const QString& from, const QString& to) {
        // Checked at the start of a move, so one sync at the very end would not pass: the folder
        // that received the previous item must be synced before the next item moves.
        EXPECT_TRUE(unsynced.isEmpty()) << "previous move not yet synced";
        ++moves;
        auto moved = live(from, to);
        unsynced.append(QFileInfo(to).absolutePath());
        return moved;
    };
    operations.syncFolder = [&, live = operations.syncFolder](const QString& folder) {
        // Only a sync of the receiving folder clears the entry. Syncing just the source folder
        // would leave it in the list and fail the next check.
        unsynced.removeAll(folder);
        return live(folder);
    };
    const ArchiveEngine observed(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);

    const auto result = observed.migrateManagedFolder(intent(dayFolder, monthDayFolder), today, root(), {});
    EXPECT_EQ(result.state, State::moved) << result.errorMessage.value_or(QString()).toStdString();
    // a.txt, b.txt, x.jpg and y.jpg make four. Photos exists on both sides, so its contents are
    // merged and the folder itself is not moved.
    EXPECT_EQ(moves, 4);
    EXPECT_TRUE(unsynced.isEmpty());
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/a.txt")), QByteArray("old a"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/a (1).txt")), QByteArray("new a"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/b.txt")), QByteArray("b"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/Photos/x.jpg")), QByteArray("old x"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/Photos/x (1).jpg")), QByteArray("new x"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/Photos/y.jpg")), QByteArray("y"));
    EXPECT_EQ(identity(monthDayFolder), destinationIdentity) << "the destination stays the same folder";
    EXPECT_FALSE(tree.exists(dayFolder)) << "the emptied source is removed";
}

// Each row makes the record and the disk disagree, or makes the record itself unusable. All must
// end as failed with their own message, and with the source left where it was.
TEST_F(ManagedFolderMigrationTest, RefusesWhenTheDiskNoLongerMatchesTheRecord)
{
    const QString targetChanged = QStringLiteral("迁移目标在意图保存后发生变化，已拒绝合并。");
    const struct
    {
        const char* name;
        // A function and not a ready descriptor, because identities can only be read once the loop
        // has created the source folder for this row.
        std::function<ManagedFolderDescriptor()> arrange;
        QString message;
    } rows[] = {
        {"target appeared after the intent expected it absent",
         [&] {
             // The intent is taken first and therefore expects no target. The folder made on the
             // next line contradicts it.
             auto descriptor = intent(dayFolder, monthDayFolder);
             makeDayFolder(monthDayFolder);
             return descriptor;
         },
         targetChanged},
        {"target replaced after the intent saved its identity",
         [&] {
             makeDayFolder(monthDayFolder);
             // Here the target exists when the intent is taken, so its identity is saved and then
             // stops matching.
             auto descriptor = intent(dayFolder, monthDayFolder);
             tree.makeDirectory(QStringLiteral("keep"));
             // Moved aside and not deleted, because a file system may give a freed inode number to
             // the next folder, and the replacement could then look like the old one.
             EXPECT_TRUE(QDir().rename(tree.path(monthDayFolder), tree.path(QStringLiteral("keep/old"))));
             makeDayFolder(monthDayFolder);
             return descriptor;
         },
         targetChanged},
        {"no intent saved for a folder whose place changed",
         [&] { return recorded(QStringLiteral("2024-06-01"), dayFolder, identity(dayFolder)); },
         QStringLiteral("目录迁移意图尚未持久化，已拒绝移动。")},
        {"day folder replaced by another of the same name",
         [&] {
             auto descriptor = intent(dayFolder, monthDayFolder);
             tree.makeDirectory(QStringLiteral("keep"));
             EXPECT_TRUE(QDir().rename(tree.path(dayFolder), tree.path(QStringLiteral("keep/replaced"))));
             // The replacement has the same name, date marker and file as before, so the identity
             // is the only thing left that tells the two apart.
             makeDayFolder(dayFolder);
             tree.writeFile(dayFolder + QStringLiteral("/a.txt"), "a");
             return descriptor;
         },
         QStringLiteral("受管理目录的文件系统身份已变化，已拒绝迁移。")},
        {"no recorded identity",
         [&] {
             auto descriptor = intent(dayFolder, monthDayFolder);
             descriptor.directoryIdentity.reset();
             return descriptor;
         },
         QStringLiteral("受管理目录缺少可验证的文件系统身份。")},
        {"intent without an expectation about the target",
         [&] {
             auto descriptor = intent(dayFolder, monthDayFolder);
             // The target is absent, so the intent holds no identity for it. Clearing the flag as
             // well leaves no statement about the target.
             descriptor.pendingDestinationExpectedAbsent = false;
             return descriptor;
         },
         QStringLiteral("目录迁移意图缺少明确的目标存在性预期。")},
        {"intent with both expectations",
         [&] {
             auto descriptor = intent(dayFolder, monthDayFolder);
             // The absent flag is already true, so adding an identity makes the intent contradict
             // itself. The message is the same as for an intent with no expectation.
             descriptor.pendingDestinationIdentity = descriptor.directoryIdentity;
             return descriptor;
         },
         QStringLiteral("目录迁移意图缺少明确的目标存在性预期。")},
        {"invalid date",
         [&] {
             auto descriptor = intent(dayFolder, monthDayFolder);
             // Well formed, but February 2024 has 29 days, so a check of the format alone would
             // let it through.
             descriptor.dateIdentifier = QStringLiteral("2024-02-30");
             return descriptor;
         },
         QStringLiteral("受管理目录的完整日期无效。")},
        {"path leaving the root", [&] { return intent(dayFolder, QStringLiteral("../Month 2024-06/Day 2024-06-01")); },
         QStringLiteral("受管理目录路径无效。")},
        {"managed path is now a file",
         [&] {
             auto descriptor = intent(dayFolder, monthDayFolder);
             tree.makeDirectory(QStringLiteral("keep"));
             EXPECT_TRUE(QDir().rename(tree.path(dayFolder), tree.path(QStringLiteral("keep/replaced"))));
             // The path still exists but names a file, so testing only for existence would not be
             // enough.
             tree.writeFile(dayFolder, "a file now");
             return descriptor;
         },
         QStringLiteral("受管理路径不再是目录。")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        makeDayFolder(dayFolder);
        tree.writeFile(dayFolder + QStringLiteral("/a.txt"), "a");
        const ManagedFolderDescriptor descriptor = row.arrange();
        // Listed after arrange has run, so that folders it made, such as keep, are not mistaken
        // for work of the engine.
        const QStringList rootBefore = entries(root());

        const auto result = migrate(descriptor);
        EXPECT_EQ(result.state, State::failed);
        EXPECT_EQ(result.errorMessage, row.message);
        EXPECT_EQ(result.descriptor, descriptor);
        EXPECT_EQ(entries(root()), rootBefore) << "nothing created or moved";
        // In the last row the day folder has become a file, so its content is compared in place of
        // a.txt inside it.
        EXPECT_TRUE(tree.exists(dayFolder + QStringLiteral("/a.txt")) ||
                    tree.read(dayFolder) == QByteArray("a file now"));
        EXPECT_FALSE(tree.exists(monthDayFolder + QStringLiteral("/a.txt")));
        // The last row leaves a plain file in the root, which has to be removed as a file; the
        // other entries are folders.
        for (const QString& name : entries(root()))
            QFileInfo(tree.path(name)).isDir() ? QDir(tree.path(name)).removeRecursively()
                                               : QFile::remove(tree.path(name));
    }
}

// Goes through the states a call can end in. Only failed and cancelled carry a message; a missing
// source is reported as a state of its own, without an error text.
TEST_F(ManagedFolderMigrationTest, EveryOutcome)
{
    const struct
    {
        const char* name;
        std::function<std::pair<ManagedFolderDescriptor, std::shared_ptr<ArchiveMigrationCancellationToken>>()> arrange;
        State state;
        std::optional<QString> message;
    } rows[] = {
        {"already in its place",
         [&] {
             makeDayFolder(QStringLiteral("Day 2024-06-18"), QStringLiteral("2024-06-18"));
             // No intent is needed, as the folder is already where its date puts it. The nullptr
             // becomes an empty token when the pair is converted on return.
             return std::pair{recorded(QStringLiteral("2024-06-18"), QStringLiteral("Day 2024-06-18"),
                                       identity(QStringLiteral("Day 2024-06-18"))),
                              nullptr};
         },
         State::unchanged, std::nullopt},
        {"in its place but another folder",
         [&] {
             // Arranged like the row before; the loop below swaps the folder after the record has
             // been taken.
             makeDayFolder(QStringLiteral("Day 2024-06-18"), QStringLiteral("2024-06-18"));
             return std::pair{recorded(QStringLiteral("2024-06-18"), QStringLiteral("Day 2024-06-18"),
                                       identity(QStringLiteral("Day 2024-06-18"))),
                              nullptr};
         },
         State::failed, QStringLiteral("受管理目录的文件系统身份已变化，已拒绝操作。")},
        {"in its place but gone",
         [&] {
             return std::pair{recorded(QStringLiteral("2024-06-18"), QStringLiteral("Day 2024-06-18"),
                                       QStringLiteral("v2:00000000-0000-0000-0000-000000000000:1")),
                              nullptr};
         },
         State::sourceMissing, std::nullopt},
        {"moved by an earlier call that did not record it",
         [&] {
             makeDayFolder(dayFolder);
             const auto descriptor = intent(dayFolder, monthDayFolder);
             // Does by hand what a call would have done before stopping short of the record. The
             // intent still expects no target, yet the folder found there has the source's
             // recorded identity and the source is gone, so this counts as moved and not as a
             // changed target.
             makeContainer(QStringLiteral("Month 2024-06"));
             EXPECT_TRUE(QDir().rename(tree.path(dayFolder), tree.path(monthDayFolder)));
             return std::pair{descriptor, nullptr};
         },
         State::moved, std::nullopt},
        {"source and target both gone",
         [&] {
             makeDayFolder(dayFolder);
             const auto descriptor = intent(dayFolder, monthDayFolder);
             QDir().rmdir(tree.path(dayFolder));
             return std::pair{descriptor, nullptr};
         },
         State::sourceMissing, std::nullopt},
        {"cancelled before it started",
         [&] {
             makeDayFolder(dayFolder);
             auto token = std::make_shared<ArchiveMigrationCancellationToken>();
             // Cancelled before the call, so the engine has to look at the token before its first
             // move.
             token->cancel();
             return std::pair{intent(dayFolder, monthDayFolder), token};
         },
         State::cancelled, paused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto [descriptor, token] = row.arrange();
        // Applies to every row that expects failed. A new failing row would get this replacement
        // too, so it would need its own condition if it fails for another reason.
        if (row.state == State::failed) { // the folder of the record is replaced
            tree.makeDirectory(QStringLiteral("keep"));
            EXPECT_TRUE(QDir().rename(tree.path(descriptor.relativePath), tree.path(QStringLiteral("keep/old"))));
            // Same place and same date marker as before, which leaves the identity as the only
            // difference.
            makeDayFolder(descriptor.relativePath, descriptor.dateIdentifier);
        }
        const auto result = migrate(descriptor, token);
        EXPECT_EQ(result.state, row.state);
        EXPECT_EQ(result.errorMessage, row.message);
        if (row.state == State::cancelled) {
            EXPECT_TRUE(tree.exists(dayFolder)) << "nothing moved";
        }
        for (const QString& name : entries(root()))
            QDir(tree.path(name)).removeRecursively();
    }
}

TEST_F(ManagedFolderMigrationTest, CancelledMergeIsFinishedByASecondCall)
{
    makeDayFolder(dayFolder);
    // Each file contains its own name, so its origin can still be told after it was renamed in the
    // target.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        tree.writeFile(dayFolder + u'/' + QLatin1String(name), name);
    makeContainer(QStringLiteral("Month 2024-06"));
    makeDayFolder(monthDayFolder);
    tree.writeFile(monthDayFolder + QStringLiteral("/a.txt"), "old a");
    const auto descriptor = intent(dayFolder, monthDayFolder);

    auto token = std::make_shared<ArchiveMigrationCancellationToken>();
    int moves = 0;
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.moveItem = [&, live = operations.moveItem](const QString& from, const QString& to) {
        // The counter is raised first, so the token is cancelled during the second move. That move
        // still completes, and the engine notices the cancellation before it starts a third.
        if (++moves == 2)
            token->cancel(); // set by another task while the second item moves
        return live(from, to);
    };
    const ArchiveEngine interrupted(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);

    const auto first = interrupted.migrateManagedFolder(descriptor, today, root(), token);
    EXPECT_EQ(first.state, State::cancelled);
    EXPECT_EQ(first.errorMessage, paused);
    EXPECT_EQ(moves, 2) << "stopped before the next child";
    // Four files less two moved leave two here; the target holds its old a.txt plus the two that
    // arrived, which makes three.
    EXPECT_EQ(entries(tree.path(dayFolder)).size(), 2);
    EXPECT_EQ(entries(tree.path(monthDayFolder)).size(), 3);

    // The same descriptor still fits: the target gained files but kept its identity. A new token
    // is needed because the first one stays cancelled.
    const auto second = migrate(descriptor, std::make_shared<ArchiveMigrationCancellationToken>());
    EXPECT_EQ(second.state, State::moved) << second.errorMessage.value_or(QString()).toStdString();
    EXPECT_FALSE(tree.exists(dayFolder));
    // Five names and no "a (2).txt": items moved by the first call are not moved again. "a
    // (1).txt" comes first because a space sorts before a dot.
    EXPECT_EQ(entries(tree.path(monthDayFolder)),
              (QStringList{QStringLiteral("a (1).txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                           QStringLiteral("c.txt"), QStringLiteral("d.txt")}));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/a.txt")), QByteArray("old a"));
    EXPECT_EQ(tree.read(monthDayFolder + QStringLiteral("/a (1).txt")), QByteArray("a.txt"));
}

TEST_F(ManagedFolderMigrationTest, YearChangeRemovesOnlyEmptyMarkedContainers)
{
    // Seen from January 2025, 3 May 2024 lies in a past year, so its month folder belongs inside
    // "Year 2024".
    const ArchiveDay newYear{2025, 1, 10};
    const struct
    {
        const char* name;
        bool oldMonthMarked;
        // A second day folder keeps the old month from becoming empty. It is not part of the
        // descriptor, so it must stay where it is.
        bool oldMonthKeepsAnotherDay;
        bool oldMonthRemains;
    } rows[] = {
        {"marked and emptied", true, false, false},
        {"the user's own month folder", false, false, true},
        {"marked but still holding another day", true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString oldMonth = QStringLiteral("Month 2024-05");
        const QString source = oldMonth + QStringLiteral("/Day 2024-05-03");
        const QString target = QStringLiteral("Year 2024/Month 2024-05/Day 2024-05-03");
        // Both branches give a folder of the same name; only the container marker differs, and
        // that decides whether the emptied folder may go.
        row.oldMonthMarked ? makeContainer(oldMonth) : tree.makeDirectory(oldMonth);
        makeDayFolder(source, QStringLiteral("2024-05-03"));
        tree.writeFile(source + QStringLiteral("/a.txt"), "a");
        if (row.oldMonthKeepsAnotherDay)
            makeDayFolder(oldMonth + QStringLiteral("/Day 2024-05-04"), QStringLiteral("2024-05-04"));

        const auto result = migrate(intent(source, target, QStringLiteral("2024-05-03")), {}, newYear);
        EXPECT_EQ(result.state, State::moved) << result.errorMessage.value_or(QString()).toStdString();
        EXPECT_EQ(tree.read(target + QStringLiteral("/a.txt")), QByteArray("a"));
        // Two levels are missing at the target, and both must be created with the container
        // marker, not just the innermost.
        EXPECT_TRUE(Marker::isManagedContainer(tree.path(QStringLiteral("Year 2024"))));
        EXPECT_TRUE(Marker::isManagedContainer(tree.path(QStringLiteral("Year 2024/Month 2024-05"))));
        EXPECT_EQ(tree.exists(oldMonth), row.oldMonthRemains);
        EXPECT_FALSE(tree.exists(source));
        for (const QString& name : entries(root()))
            QDir(tree.path(name)).removeRecursively();
    }
}

TEST_F(ManagedFolderMigrationTest, MoveThatTheFileSystemRefusesFailsWithoutCopying)
{
    // As on a file system without RENAME_NOREPLACE support: the step fails, nothing is copied.
    const QString refusal = PosixFileSystem::errorDescription(EINVAL);
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The return type is written out because std::unexpected alone would be deduced as the result,
    // which is not the type that moveItem returns.
    operations.moveItem = [&](const QString&, const QString&) -> std::expected<void, QString> {
        return std::unexpected(refusal);
    };
    const ArchiveEngine refusing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);

    const struct
    {
        const char* name;
        bool targetExists;
    } rows[] = {{"moving the folder whole", false}, {"merging into the existing folder", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        makeDayFolder(dayFolder);
        tree.writeFile(dayFolder + QStringLiteral("/a.txt"), "a");
        // The month folder exists in both rows, so the refused move is the step under test and not
        // the creation of a container.
        makeContainer(QStringLiteral("Month 2024-06"));
        if (row.targetExists)
            makeDayFolder(monthDayFolder);

        const auto result = refusing.migrateManagedFolder(intent(dayFolder, monthDayFolder), today, root(), {});
        EXPECT_EQ(result.state, State::failed);
        EXPECT_EQ(result.errorMessage, refusal);
        EXPECT_EQ(tree.read(dayFolder + QStringLiteral("/a.txt")), QByteArray("a"));
        // The target must be neither created nor removed: absent before means absent after, and an
        // existing one stays.
        EXPECT_EQ(tree.exists(monthDayFolder), row.targetExists);
        if (row.targetExists) {
            EXPECT_TRUE(entries(tree.path(monthDayFolder)).isEmpty()) << "nothing copied";
        }
        for (const QString& name : entries(root()))
            QDir(tree.path(name)).removeRecursively();
    }
}

} // namespace
} // namespace quorvel
