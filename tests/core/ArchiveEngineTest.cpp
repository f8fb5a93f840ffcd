/*
 * Runs the archive engine against a real temporary tree: preparing or inspecting a day's folder,
 * deciding who owns it, moving files and folders into it, and discarding it again. Races are
 * staged by copying the live ArchiveFileOperations and wrapping one operation, so that the tree
 * changes at a chosen point between two of the engine's steps. After a refusal the tests look at
 * the disk as well as the message, since the user's files must still be where they were. The last
 * cases cover CollisionNameResolver alone, which picks the numbered name when a name is taken and
 * keeps it within a byte limit.
 */
#include "core/ArchiveEngine.h"
#include "core/CollisionNameResolver.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "platform/WriteLeaseProbe.h"
#include "support/ForeignProcessLock.h"
#include "support/TemporaryTree.h"
#include "support/WithoutPrivileges.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace Marker = QuorvelDirectoryOwnershipMarker;

// The three days lead to three layouts when filed on 20 June 2024: today goes directly under the
// root, 5 June goes under "Month 2024-06", and 30 December 2023 goes under "Year 2023/Month
// 2023-12".
const ArchiveDay today{2024, 6, 20};
const ArchiveDay oldDay{2024, 6, 5};
const ArchiveDay lastYear{2023, 12, 30};

// Holds nothing; it only gives the engine a hold object to keep during a folder move.
struct EmptyHold : ArchiveMoveHold
{
};

// Grants a hold for any path, so folder moves can be tested without a real guard. The engine takes
// the acquirer by pointer, so it has to outlive the call, which namespace scope ensures.
const FolderMoveHoldAcquirer permissiveHold =
    [](const QString&) -> std::expected<std::unique_ptr<ArchiveMoveHold>, QString> {
    return std::make_unique<EmptyHold>();
};

// GoogleTest builds a new fixture for each test, so each starts with its own tree and nothing
// carries over between tests. Within one test the rows of a table do share the tree and must clean
// up after themselves.
class ArchiveEngineTest : public ::testing::Test
{
protected:
    QString root() const { return tree.root(); }
    // Leaving both identities empty means the caller expects no particular source or target; tests
    // that check for a changed identity pass one explicitly.
    ArchiveFileMoveResult moveFile(const QString& source, const ArchiveDay& day = today,
                                   std::optional<QString> sourceIdentity = std::nullopt,
                                   std::optional<QString> targetIdentity = std::nullopt)
    {
        return engine.moveFile(source, day, today, root(), sourceIdentity, targetIdentity);
    }

    test::TemporaryTree tree;
    ArchiveEngine engine{ArchiveCalendar(QTimeZone("Europe/Berlin"))};
};

TEST_F(ArchiveEngineTest, PreparesNewRecentFolderWithDateMarkerOnly)
{
    // The first day is the one being filed and the second is the present day; the layout follows
    // from the two together.
    const auto result = engine.prepareTargetFolder(today, today, root());
    ASSERT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(result.relativeFolderPath, QStringLiteral("Day 2024-06-20"));
    EXPECT_EQ(result.folderPath, tree.path(QStringLiteral("Day 2024-06-20")));
    EXPECT_TRUE(result.wasCreated);
    EXPECT_EQ(result.ownershipDateIdentifier, QStringLiteral("2024-06-20"));
    // The identity is compared with one read from disk after the call, so it must belong to the
    // folder now at that path.
    EXPECT_EQ(result.directoryIdentity, FileSystemIdentity::identifier(result.folderPath, true, false));
    EXPECT_EQ(Marker::dateIdentifier(result.folderPath), QStringLiteral("2024-06-20"));
    EXPECT_FALSE(Marker::isManagedContainer(result.folderPath));
}

TEST_F(ArchiveEngineTest, MarksOnlyTheContainersItCreated)
{
    tree.makeDirectory(QStringLiteral("Year 2023")); // the user's own folder of that name
    const auto old = engine.prepareTargetFolder(oldDay, today, root());
    ASSERT_TRUE(old.succeeded);
    EXPECT_EQ(old.relativeFolderPath, QStringLiteral("Month 2024-06/Day 2024-06-05"));
    // The two markers exclude each other: a container the engine made is flagged as managed and
    // has no date, while a day folder has a date and is not flagged as a container.
    EXPECT_TRUE(Marker::isManagedContainer(tree.path(QStringLiteral("Month 2024-06"))));
    EXPECT_FALSE(Marker::dateIdentifier(tree.path(QStringLiteral("Month 2024-06"))));
    EXPECT_FALSE(Marker::isManagedContainer(old.folderPath));
    EXPECT_EQ(Marker::dateIdentifier(old.folderPath), QStringLiteral("2024-06-05"));

    const auto previous = engine.prepareTargetFolder(lastYear, today, root());
    ASSERT_TRUE(previous.succeeded);
    EXPECT_EQ(previous.relativeFolderPath, QStringLiteral("Year 2023/Month 2023-12/Day 2023-12-30"));
    // The year folder was there before and stays unclaimed, although the month folder made inside
    // it in the same call is marked.
    EXPECT_FALSE(Marker::isManagedContainer(tree.path(QStringLiteral("Year 2023"))));
    EXPECT_TRUE(Marker::isManagedContainer(tree.path(QStringLiteral("Year 2023/Month 2023-12"))));
}

TEST_F(ArchiveEngineTest, ExistingFolderKeepsItsMarker)
{
    const QString folder = tree.makeDirectory(QStringLiteral("Day 2024-06-20"));
    // The marker is a day earlier than the folder's name on purpose. If preparation rewrote it
    // from the requested day, the 19th would turn into the 20th and the checks below would fail.
    ASSERT_TRUE(Marker::mark(folder, QStringLiteral("2024-06-19")));
    const auto marked = engine.prepareTargetFolder(today, today, root());
    ASSERT_TRUE(marked.succeeded);
    EXPECT_FALSE(marked.wasCreated);
    EXPECT_EQ(marked.ownershipDateIdentifier, QStringLiteral("2024-06-19"));
    EXPECT_EQ(Marker::dateIdentifier(folder), QStringLiteral("2024-06-19")) << "never rewritten";

    const QString unmarked = tree.makeDirectory(QStringLiteral("Day 2024-06-19"));
    const auto plain = engine.prepareTargetFolder(ArchiveDay{2024, 6, 19}, today, root());
    ASSERT_TRUE(plain.succeeded);
    // An existing folder without a marker is used as it is, but not claimed: no date is reported
    // and none is written to disk.
    EXPECT_FALSE(plain.ownershipDateIdentifier);
    EXPECT_FALSE(Marker::dateIdentifier(unmarked));
}

TEST_F(ArchiveEngineTest, FileInTheWayIsNotAFolder)
{
    tree.writeFile(QStringLiteral("Day 2024-06-20"), "not a folder");
    const auto result = engine.prepareTargetFolder(today, today, root());
    EXPECT_FALSE(result.succeeded);
    // The message gives the path relative to the root, not the full path.
    EXPECT_EQ(result.errorMessage, QStringLiteral("迁移目标不是文件夹：Day 2024-06-20"));
    EXPECT_FALSE(result.directoryIdentity);
    EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20")), QByteArray("not a folder"));
}

TEST_F(ArchiveEngineTest, SymbolicLinkInsideTheRouteIsRefused)
{
    test::TemporaryTree elsewhere;
    const QString inside = tree.makeDirectory(QStringLiteral("Real"));
    // A link is refused wherever it leads, so one target lies outside the root and the other
    // inside it.
    for (const QString& target : {elsewhere.root(), inside}) {
        SCOPED_TRACE(target.toStdString());
        // Removes the link left by the previous pass, not the folder it points to. On the first
        // pass there is nothing to remove.
        QFile::remove(tree.path(QStringLiteral("Month 2024-06")));
        tree.makeSymbolicLink(QStringLiteral("Month 2024-06"), target);
        const auto result = engine.prepareTargetFolder(oldDay, today, root());
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.errorMessage, ArchiveEngine::invalidRouteMessage());
        // For a refused route the result falls back to the root as its folder path, so callers
        // must look at succeeded before using it.
        EXPECT_EQ(result.folderPath, root());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Day 2024-06-05"))) << "nothing created through it";

        const QString file = tree.writeFile(QStringLiteral("report.pdf"));
        // Moving a file prepares the same route, so it has to stop at the same check and leave the
        // source alone.
        const auto move = moveFile(file, oldDay);
        EXPECT_FALSE(move.succeeded);
        EXPECT_EQ(move.errorMessage, ArchiveEngine::invalidRouteMessage());
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

TEST_F(ArchiveEngineTest, MonthFolderSwappedForALinkAfterTheRouteCheckLeadsNowhere)
{
    // The month folder passes the route check, then becomes a link to a folder outside Downloads
    // just before the day folder is created below it.
    test::TemporaryTree outside;
    const QString month = tree.path(QStringLiteral("Month 2024-06"));
    const QString dayFolder = tree.path(QStringLiteral("Month 2024-06/Day 2024-06-05"));
    // Hidden and system entries are listed too, so that a hidden temporary folder or a dangling
    // link left outside would be noticed.
    const auto outsideEntries = [&] {
        return QDir(outside.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    QStringList entriesBeforeCreation;
    std::optional<QStringList> entriesAfterCreation;
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The live operation is copied into the capture before the wrapper takes its place. Reading it
    // through the reference instead would make the wrapper call itself without end.
    operations.createDirectory = [&, liveCreate = operations.createDirectory](const QString& base,
                                                                              const QString& relativePath) {
        // rmdir succeeds only on an empty real folder, so this also fails if the wrapper is
        // entered a second time, when the month folder is already a link.
        EXPECT_TRUE(QDir().rmdir(month));
        tree.makeSymbolicLink(QStringLiteral("Month 2024-06"), outside.root());
        // Both listings are taken around the live call alone, so any difference between them was
        // made by that call.
        entriesBeforeCreation = outsideEntries();
        auto created = liveCreate(base, relativePath);
        entriesAfterCreation = outsideEntries();
        return created;
    };
    const ArchiveEngine racing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
    // The message names the day folder by its full path under the root, as the caller knows it,
    // and not the place the link leads to.
    const QString unsafe = QStringLiteral("迁移目标路径不再安全：") + dayFolder;

    const struct
    {
        const char* name;
        // An empty folder of the expected name outside must neither be taken for the engine's own
        // nor removed when the engine cleans up after the failure.
        bool outsideHoldsAnEmptyDayFolder;
        std::function<std::optional<QString>()> act; // the error message
    } rows[] = {
        {"preparing the day folder", false,
         [&] { return racing.prepareTargetFolder(oldDay, today, root()).errorMessage; }},
        {"preparing while the outside folder has an empty folder of that name", true,
         [&] { return racing.prepareTargetFolder(oldDay, today, root()).errorMessage; }},
        {"moving a file into the day folder", false,
         [&] {
             const QString source = tree.writeFile(QStringLiteral("report.pdf"), "report");
             const auto result = racing.moveFile(source, oldDay, today, root(), std::nullopt, std::nullopt);
             // Checked inside the row because only this row has a source file; its content must
             // survive the refused move.
             EXPECT_EQ(tree.read(QStringLiteral("report.pdf")), QByteArray("report"));
             return result.errorMessage;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // After an earlier row the month path is a link, and removing it leaves its target
        // untouched.
        QFile::remove(month);
        // The month folder is made in advance so that only the day folder is left to create, which
        // puts the swap exactly between the route check and that creation.
        tree.makeDirectory(QStringLiteral("Month 2024-06"));
        if (row.outsideHoldsAnEmptyDayFolder)
            outside.makeDirectory(QStringLiteral("Day 2024-06-05"));
        // Cleared for each row, so the assertion below proves that the swap took place in this row
        // and not in an earlier one.
        entriesAfterCreation.reset();

        EXPECT_EQ(row.act(), unsafe);
        ASSERT_TRUE(entriesAfterCreation) << "the swap happened";
        EXPECT_EQ(*entriesAfterCreation, entriesBeforeCreation) << "nothing created outside";
        EXPECT_EQ(outside.exists(QStringLiteral("Day 2024-06-05")), row.outsideHoldsAnEmptyDayFolder)
            << "nothing outside removed either";
        // rmdir removes the row's empty folder outside, so that the next row starts without it.
        QDir().rmdir(outside.path(QStringLiteral("Day 2024-06-05")));
    }
}

// The day's record against what is on disk: a record whose folder is gone gives way, one with a
// migration intent never does.
TEST_F(ArchiveEngineTest, ARecordWhoseFolderIsGoneGivesWayToANewFolder)
{
    using Kind = ArchiveTargetOwnershipDecision::Kind;
    const QString dayPath = QStringLiteral("Day 2024-06-20");
    // Says what happens to the day folder between the moment it is recorded and the next
    // preparation.
    enum class Change { none, removed, replacedUnmarked, replacedByFile };
    const struct
    {
        const char* name;
        Change change;
        bool pendingIntent;
        // Not looked at when preparationSucceeds is false, because no decision is asked for
        // without a usable folder; the row with a file in the way leaves it empty.
        ArchiveTargetOwnershipDecision expected;
        bool preparationSucceeds;
    } rows[] = {
        {"folder in place", Change::none, false, {Kind::useManaged, {}}, true},
        {"folder removed", Change::removed, false, {Kind::registerFolder, {}, true}, true},
        {"an unmarked folder of that name instead",
         Change::replacedUnmarked,
         false,
         {Kind::useUnmanaged, {}, true},
         true},
        {"folder removed, migration intent saved",
         Change::removed,
         true,
         {Kind::reject, QStringLiteral("同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。")},
         true},
        {"a file of that name instead", Change::replacedByFile, false, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto first = engine.prepareTargetFolder(today, today, root());
        ASSERT_TRUE(first.succeeded);
        // The record carries the identity of the folder just prepared, so a later folder of the
        // same name can be told from the recorded one.
        ManagedDayFolder record(today.encoded(), dayPath, first.directoryIdentity);
        if (row.pendingIntent) {
            // A pending destination turns the record into an unfinished migration. The same
            // removed folder that would otherwise be registered anew is then rejected, since a new
            // record would overwrite the intent.
            record.pendingRelativePath = QStringLiteral("Month 2024-06/Day 2024-06-20");
            record.pendingDestinationExpectedAbsent = true;
        }
        tree.makeDirectory(QStringLiteral("keep")); // keeps the old inode from being reused
        if (row.change != Change::none) {
            // Renaming keeps the old folder alive under another name, so its identity cannot pass
            // to the folder made in its place.
            ASSERT_TRUE(QDir().rename(first.folderPath, tree.path(QStringLiteral("keep/old"))));
        }
        if (row.change == Change::replacedUnmarked)
            tree.makeDirectory(dayPath);
        if (row.change == Change::replacedByFile)
            tree.writeFile(dayPath);

        // The recorded folder counts as gone even when another folder or a file now has its name;
        // what matters is the recorded identity, not the path.
        EXPECT_EQ(engine.isRecordedFolderGone(record, root()), row.change != Change::none);
        // Inspection has to come first: preparation creates a missing folder, and after it the
        // inspection would no longer see the state the row set up.
        const auto inspected = engine.inspectTargetFolder(today, today, root());
        const auto prepared = engine.prepareTargetFolder(today, today, root());
        EXPECT_EQ(inspected.succeeded, row.preparationSucceeds);
        ASSERT_EQ(prepared.succeeded, row.preparationSucceeds);
        if (!row.preparationSucceeds) {
            EXPECT_EQ(inspected.errorMessage, prepared.errorMessage);
        } else {
            // The decision must not depend on whether the folder was only inspected or already
            // made, so a caller can decide before it changes the disk.
            EXPECT_EQ(engine.decideTargetOwnership(inspected, record, root()), row.expected) << "before preparing";
            EXPECT_EQ(engine.decideTargetOwnership(prepared, record, root()), row.expected);
        }
        QDir(tree.path(QStringLiteral("keep"))).removeRecursively();
        // The day path may hold a folder or a file at this point. This call handles the folder and
        // the next one the file.
        QDir(tree.path(dayPath)).removeRecursively();
        QFile::remove(tree.path(dayPath));
    }
}

TEST_F(ArchiveEngineTest, InspectionFindsWhatPreparationWouldWithoutChangingAnything)
{
    test::TemporaryTree elsewhere;
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        std::optional<QString> error;
        // On an inspection wasCreated tells what a preparation would do; nothing has been made.
        bool wouldCreate;
        // For a missing folder this is the date a preparation would write, and for an existing one
        // it is the marker found there, which may be absent or differ from the folder's name.
        std::optional<QString> marker;
    } rows[] = {
        {"nothing there", [] {}, std::nullopt, true, QStringLiteral("2024-06-05")},
        {"the user's month folder", [&] { tree.makeDirectory(QStringLiteral("Month 2024-06")); }, std::nullopt, true,
         QStringLiteral("2024-06-05")},
        {"an unmarked day folder", [&] { tree.makeDirectory(QStringLiteral("Month 2024-06/Day 2024-06-05")); },
         std::nullopt, false, std::nullopt},
        {"a marked day folder",
         [&] {
             ASSERT_TRUE(Marker::mark(tree.makeDirectory(QStringLiteral("Month 2024-06/Day 2024-06-05")),
                                      QStringLiteral("2024-06-04")));
         },
         std::nullopt, false, QStringLiteral("2024-06-04")},
        {"a month folder that is a link",
         [&] { tree.makeSymbolicLink(QStringLiteral("Month 2024-06"), elsewhere.root()); },
         ArchiveEngine::invalidRouteMessage(), false, std::nullopt},
        {"a month folder that is a file", [&] { tree.writeFile(QStringLiteral("Month 2024-06")); },
         QStringLiteral("迁移目标不是文件夹：Month 2024-06"), false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // Only the top level is listed here; the check for the day folder further down covers the
        // level below it.
        const QStringList before = QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const auto inspected = engine.inspectTargetFolder(oldDay, today, root());
        EXPECT_EQ(inspected.succeeded, !row.error);
        EXPECT_EQ(inspected.errorMessage, row.error);
        EXPECT_EQ(inspected.wasCreated, row.wouldCreate);
        EXPECT_EQ(inspected.ownershipDateIdentifier, row.marker);
        EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // The day folder exists exactly in the rows that set it up: no error and nothing left to
        // create.
        EXPECT_EQ(tree.exists(QStringLiteral("Month 2024-06/Day 2024-06-05")), !row.wouldCreate && !row.error);
        // Takes away a link or a file and fails harmlessly on a folder. It has to run before the
        // recursive removal, which then meets only a real month folder and cannot work through the
        // link into the other tree.
        QFile::remove(tree.path(QStringLiteral("Month 2024-06")));
        QDir(tree.path(QStringLiteral("Month 2024-06"))).removeRecursively();
    }
}

TEST_F(ArchiveEngineTest, DiscardsOnlyAnEmptyFolderItCreated)
{
    const auto created = engine.prepareTargetFolder(today, today, root());
    ASSERT_TRUE(created.succeeded);
    tree.writeFile(QStringLiteral("Day 2024-06-20/kept.txt"));
    // The folder was created by this preparation but is no longer empty, so it stays. The same
    // result is used again once the file is gone, and then the removal goes through.
    EXPECT_FALSE(engine.discardPreparedTargetFolderIfEmpty(created, root()));
    ASSERT_TRUE(QFile::remove(tree.path(QStringLiteral("Day 2024-06-20/kept.txt"))));
    EXPECT_TRUE(engine.discardPreparedTargetFolderIfEmpty(created, root()));
    EXPECT_FALSE(tree.exists(QStringLiteral("Day 2024-06-20")));

    tree.makeDirectory(QStringLiteral("Day 2024-06-20"));
    // This folder is empty as well, but it was there before the call, so wasCreated is false and
    // it is not the engine's to remove.
    const auto existing = engine.prepareTargetFolder(today, today, root());
    EXPECT_FALSE(engine.discardPreparedTargetFolderIfEmpty(existing, root())) << "not created by this preparation";
    EXPECT_TRUE(tree.exists(QStringLiteral("Day 2024-06-20")));
}

TEST_F(ArchiveEngineTest, DiscardLeavesAFolderThatReplacedThePreparedOne)
{
    const auto created = engine.prepareTargetFolder(today, today, root());
    ASSERT_TRUE(created.succeeded);
    tree.makeDirectory(QStringLiteral("keep")); // keeps the old inode from being reused
    ASSERT_TRUE(QDir().rename(created.folderPath, tree.path(QStringLiteral("keep/old"))));
    tree.makeDirectory(QStringLiteral("Day 2024-06-20"));
    // The replacement is empty and has the prepared path, so neither emptiness nor name protects
    // it; only the identity stored in the result tells the two apart.
    EXPECT_FALSE(engine.discardPreparedTargetFolderIfEmpty(created, root()));
    EXPECT_TRUE(tree.exists(QStringLiteral("Day 2024-06-20")));
}

TEST_F(ArchiveEngineTest, FailedPreparationOfANewFolderLeavesNoEmptyDayFolder)
{
    const QString dayFolder = tree.path(QStringLiteral("Month 2024-06/Day 2024-06-05"));
    const struct
    {
        const char* name;
        // Changes one operation so that preparation fails after the day folder has been made,
        // which forces the cleanup path.
        std::function<void(ArchiveFileOperations&)> sabotage;
        QString message;
    } rows[] = {
        {"identity unavailable",
         [](ArchiveFileOperations& operations) {
             // An empty result stands for an identity that cannot be read. The error then names
             // just the last part of the path, unlike the row below, which gives the full path.
             operations.directoryIdentity = [](const QString&) { return std::optional<QString>(); };
         },
         QStringLiteral("无法验证目录的文件系统身份：Day 2024-06-05")},
        {"no longer a directory once created",
         [](ArchiveFileOperations& operations) { operations.isDirectory = [](const QString&) { return false; }; },
         QStringLiteral("迁移目标路径不再安全：") + dayFolder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the live operations again, so one row's sabotage does not reach the
        // next.
        ArchiveFileOperations operations = ArchiveFileOperations::live();
        row.sabotage(operations);
        const ArchiveEngine failing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
        const auto result = failing.prepareTargetFolder(oldDay, today, root());
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.errorMessage, row.message);
        // A failed result still tells which folder was meant, but carries no identity, no marker
        // date and no claim of creation, so nothing can be recorded or discarded from it.
        EXPECT_EQ(result.folderPath, dayFolder);
        EXPECT_EQ(result.relativeFolderPath, QStringLiteral("Month 2024-06/Day 2024-06-05"));
        EXPECT_FALSE(result.directoryIdentity);
        EXPECT_FALSE(result.ownershipDateIdentifier);
        EXPECT_FALSE(result.wasCreated);
        EXPECT_FALSE(tree.exists(QStringLiteral("Month 2024-06/Day 2024-06-05"))) << "the new, empty folder is removed";
        EXPECT_TRUE(tree.exists(QStringLiteral("Month 2024-06"))) << "containers made on the way stay";
    }
}

TEST_F(ArchiveEngineTest, RemovingAnEmptiedFolderNeverDeletesAFileSwappedIn)
{
    // Between the emptiness check and the removal, the day folder is replaced by a file of the user's.
    const QString dayFolder = tree.path(QStringLiteral("Day 2024-06-20"));
    // Arms the swap for a single listing. The rows set it at different times, depending on when
    // the emptiness check they aim at takes place.
    bool swapAfterListing = false;
    ArchiveFileOperations swapping = ArchiveFileOperations::live();
    swapping.directoryContents = [&, liveListing = swapping.directoryContents](const QString& path) {
        // The listing is taken before the swap, so the engine is told of an empty folder while a
        // file already stands at that path.
        auto listing = liveListing(path);
        // The path is compared first, so listings of other folders leave the swap armed;
        // std::exchange then disarms it, and later listings of the day folder change nothing.
        if (path == dayFolder && std::exchange(swapAfterListing, false)) {
            EXPECT_TRUE(QDir().rename(dayFolder, tree.path(QStringLiteral("moved away"))));
            tree.writeFile(QStringLiteral("Day 2024-06-20"), "the user's file");
        }
        return listing;
    };

    const struct
    {
        const char* name;
        std::function<void(ArchiveFileOperations&)> adjust;
        std::function<void(const ArchiveEngine&)> act;
    } rows[] = {
        {"discarding an unused prepared folder", [](ArchiveFileOperations&) {},
         [&](const ArchiveEngine& engine) {
             const auto prepared = engine.prepareTargetFolder(today, today, root());
             ASSERT_TRUE(prepared.succeeded);
             // Armed only after the preparation, so that a listing made while preparing cannot use
             // up the swap.
             swapAfterListing = true;
             EXPECT_FALSE(engine.discardPreparedTargetFolderIfEmpty(prepared, root()));
         }},
        {"cleaning up after a failed preparation",
         [](ArchiveFileOperations& operations) {
             // Without an identity the preparation fails once the folder exists, and the cleanup
             // then checks whether it is empty.
             operations.directoryIdentity = [](const QString&) { return std::optional<QString>(); };
         },
         [&](const ArchiveEngine& engine) {
             // The cleanup runs inside prepareTargetFolder, so the swap has to be armed before the
             // call.
             swapAfterListing = true;
             EXPECT_FALSE(engine.prepareTargetFolder(today, today, root()).succeeded);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ArchiveFileOperations operations = swapping;
        row.adjust(operations);
        row.act(ArchiveEngine(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations));
        // The wrapper resets the flag when it swaps; if it were still set, the row would have
        // proved nothing.
        EXPECT_FALSE(swapAfterListing) << "the swap happened";
        EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20")), QByteArray("the user's file"));
        QFile::remove(dayFolder);
        QDir(tree.path(QStringLiteral("moved away"))).removeRecursively();
    }
}

TEST_F(ArchiveEngineTest, MovesUnderTheFirstFreeName)
{
    // With the plain name and "(1)" both taken, the search has to go on to "(2)".
    tree.writeFile(QStringLiteral("Day 2024-06-20/photo.jpg"), "first");
    tree.writeFile(QStringLiteral("Day 2024-06-20/photo (1).jpg"), "second");
    const QString source = tree.writeFile(QStringLiteral("photo.jpg"), "third");
    const auto result = moveFile(source);
    ASSERT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(result.destinationPath, tree.path(QStringLiteral("Day 2024-06-20/photo (2).jpg")));
    EXPECT_EQ(result.relativeFolderPath, QStringLiteral("Day 2024-06-20"));
    EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20/photo (2).jpg")), QByteArray("third"));
    EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20/photo.jpg")), QByteArray("first"));
    EXPECT_FALSE(tree.exists(QStringLiteral("photo.jpg")));

    // A file one folder below the top level is accepted too.
    const QString nested = tree.writeFile(QStringLiteral("Inbox/notes.txt"));
    EXPECT_TRUE(moveFile(nested).succeeded);
    EXPECT_TRUE(tree.exists(QStringLiteral("Day 2024-06-20/notes.txt")));
}

TEST_F(ArchiveEngineTest, MovesAFolderWholeUnderAFreeName)
{
    tree.makeDirectory(QStringLiteral("Day 2024-06-20/Docs"));
    tree.writeFile(QStringLiteral("Docs/a.txt"), "a");
    // A folder is moved through moveItem with a hold acquirer; plain moveFile takes only regular
    // files.
    const auto result = engine.moveItem(tree.path(QStringLiteral("Docs")), today, today, root(), std::nullopt,
                                        std::nullopt, &permissiveHold);
    ASSERT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
    // The folder itself gets the new name. It is not merged into the "Docs" already there, and its
    // content goes along unchanged.
    EXPECT_EQ(result.destinationPath, tree.path(QStringLiteral("Day 2024-06-20/Docs (1)")));
    EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20/Docs (1)/a.txt")), QByteArray("a"));
}

TEST_F(ArchiveEngineTest, RejectsUnsafeSources)
{
    const QString deep = tree.writeFile(QStringLiteral("a/b/deep.txt"));
    const QString target = tree.writeFile(QStringLiteral("target.txt"));
    const QString link = tree.makeSymbolicLink(QStringLiteral("link.txt"), target);
    // The temporary tree object is gone at the end of this statement and just its path is kept.
    // The row is about where the source lies, not about what is there.
    const QString outside = test::TemporaryTree().root();
    // A file one folder below the root may be moved, but a folder at that depth may not, even with
    // a hold that would be granted.
    tree.makeDirectory(QStringLiteral("Inbox/Extracted"));

    const struct
    {
        const char* name;
        QString source;
        const FolderMoveHoldAcquirer* hold;
    } rows[] = {
        {"two folders below", deep, nullptr},
        {"a symbolic link", link, nullptr},
        {"outside the root", outside + QStringLiteral("/x.txt"), nullptr},
        {"the root itself", root(), nullptr},
        {"extracted folder one level down", tree.path(QStringLiteral("Inbox/Extracted")), &permissiveHold},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = engine.moveItem(row.source, today, today, root(), std::nullopt, std::nullopt, row.hold);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.errorMessage, QStringLiteral("来源文件不在“下载”目录顶层或下一层安全路径中。"));
        // As with a refused route, the destination falls back to the root, so it does not say
        // where the item would have gone.
        EXPECT_EQ(result.destinationPath, root());
    }
    EXPECT_TRUE(tree.exists(QStringLiteral("a/b/deep.txt")));
    // The sources are refused before any target is prepared, so not even an empty day folder is
    // left.
    EXPECT_FALSE(tree.exists(QStringLiteral("Day 2024-06-20")));
}

TEST_F(ArchiveEngineTest, RefusesWhenIdentitiesChanged)
{
    const QString source = tree.writeFile(QStringLiteral("photo.jpg"), "new");
    const QString other = tree.writeFile(QStringLiteral("other.jpg"));
    // The identity of another existing file is well formed but wrong for both uses below, which
    // makes the comparison fail and not the reading.
    const auto staleIdentity = FileSystemIdentity::identifier(other, false, false);
    const auto sourceMove = moveFile(source, today, staleIdentity);
    EXPECT_FALSE(sourceMove.succeeded);
    EXPECT_EQ(sourceMove.errorMessage, QStringLiteral("受管理目录的文件系统身份已变化：photo.jpg"));
    EXPECT_EQ(tree.read(QStringLiteral("photo.jpg")), QByteArray("new"));

    // The same value is now passed as the target's identity, so the source goes unchecked and the
    // error is about the day folder, with its own message.
    const auto targetMove = moveFile(source, today, std::nullopt, staleIdentity);
    EXPECT_FALSE(targetMove.succeeded);
    EXPECT_EQ(targetMove.errorMessage, QStringLiteral("目标目录的文件系统身份已变化：Day 2024-06-20"));
    EXPECT_TRUE(tree.exists(QStringLiteral("photo.jpg")));
}

TEST_F(ArchiveEngineTest, ItemAlreadyInPlaceSucceedsWithoutMoving)
{
    const QString source = tree.writeFile(QStringLiteral("Day 2024-06-20/photo.jpg"));
    // The source already lies in its day folder. If the engine looked for a free name first, the
    // file would collide with itself and become "photo (1).jpg".
    const auto result = moveFile(source, today, FileSystemIdentity::identifier(source, false, false));
    ASSERT_TRUE(result.succeeded);
    EXPECT_EQ(result.destinationPath, source);
    EXPECT_TRUE(tree.exists(QStringLiteral("Day 2024-06-20/photo.jpg")));
    EXPECT_FALSE(tree.exists(QStringLiteral("Day 2024-06-20/photo (1).jpg")));
}

TEST_F(ArchiveEngineTest, BusySourcesStayWhereTheyAre)
{
    const QString source = tree.writeFile(QStringLiteral("movie.mkv"));
    {
        test::ForeignProcessLock foreign(source, test::ForeignProcessLock::Mode::exclusive);
        // Without the lock in place the move would succeed for a good reason, so the test stops
        // here if the other process did not get it.
        ASSERT_TRUE(foreign.isHeld());
        const auto result = moveFile(source);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.errorMessage, QStringLiteral("文件仍被其他进程占用：movie.mkv"));
        // A busy file is found after the target name was chosen, so the result tells where it
        // would have gone, unlike the refusals that fall back to the root.
        EXPECT_EQ(result.destinationPath, tree.path(QStringLiteral("Day 2024-06-20/movie.mkv")));
        EXPECT_TRUE(tree.exists(QStringLiteral("movie.mkv")));
    }
    const QString folder = tree.makeDirectory(QStringLiteral("Folder"));
    EXPECT_EQ(moveFile(folder).errorMessage, QStringLiteral("文件仍被其他进程占用：Folder"))
        << "plain moves take only regular files";

    const FolderMoveHoldAcquirer refusing =
        [](const QString&) -> std::expected<std::unique_ptr<ArchiveMoveHold>, QString> {
        return std::unexpected(QStringLiteral("refused by the guard"));
    };
    const auto guarded = engine.moveItem(folder, today, today, root(), std::nullopt, std::nullopt, &refusing);
    // The acquirer's own text is passed on unchanged, so a guard can tell the user its reason.
    EXPECT_EQ(guarded.errorMessage, QStringLiteral("refused by the guard"));
    EXPECT_TRUE(tree.exists(QStringLiteral("Folder")));
}

TEST_F(ArchiveEngineTest, SourceSwappedAfterItWasLockedIsNotMoved)
{
    // The lock is taken on one file; by the time of the rename another file has its name.
    const QString source = tree.path(QStringLiteral("photo.jpg"));
    // Names the step after which the swap happens; nothing means that it is not armed or has
    // already been done.
    enum class SwapAfter { nothing, lock, identityCheck };
    SwapAfter swapAfter = SwapAfter::nothing;
    const auto swapSource = [&](SwapAfter step) {
        if (swapAfter != step)
            return;
        // Disarmed before touching the files, so the swap happens once per row even though the
        // wrapped operations may be called again.
        swapAfter = SwapAfter::nothing;
        EXPECT_TRUE(QDir().rename(source, tree.path(QStringLiteral("locked.jpg"))));
        tree.writeFile(QStringLiteral("photo.jpg"), "swapped in");
    };
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The live lock is taken first, so it holds the original file, while the name is given to
    // another file before the engine goes on.
    operations.lockFile = [&, liveLock = operations.lockFile](const QString& path) {
        auto lock = liveLock(path);
        swapSource(SwapAfter::lock);
        return lock;
    };
    // The identity is read before the swap, so the engine's comparison with the expected value
    // still succeeds and just a later check can notice the other file.
    operations.itemIdentity = [&, liveIdentity = operations.itemIdentity](const QString& path) {
        auto identity = liveIdentity(path);
        swapSource(SwapAfter::identityCheck);
        return identity;
    };

    const struct
    {
        const char* name;
        SwapAfter swap;
    } rows[] = {{"no expected identity", SwapAfter::lock},
                {"expected identity confirmed before the swap", SwapAfter::identityCheck}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tree.writeFile(QStringLiteral("photo.jpg"), "locked");
        // Only the second row passes an expected identity. The first shows that the engine
        // compares the named file with the locked one even when the caller expects nothing.
        const auto identity =
            row.swap == SwapAfter::identityCheck ? FileSystemIdentity::identifier(source, false, false) : std::nullopt;
        swapAfter = row.swap;
        const ArchiveEngine racing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
        const auto result = racing.moveFile(source, today, today, root(), identity, std::nullopt);
        // Both wrappers reset this when they swap, so a row whose swap never came about fails
        // here.
        EXPECT_EQ(swapAfter, SwapAfter::nothing) << "the swap happened";
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.errorMessage, QStringLiteral("受管理目录的文件系统身份已变化：photo.jpg"));
        // The file now using the name and the one that was locked must both keep their content,
        // and neither may end up in the day folder.
        EXPECT_EQ(tree.read(QStringLiteral("photo.jpg")), QByteArray("swapped in"));
        EXPECT_EQ(tree.read(QStringLiteral("locked.jpg")), QByteArray("locked"));
        EXPECT_FALSE(tree.exists(QStringLiteral("Day 2024-06-20/photo.jpg")));
        QFile::remove(tree.path(QStringLiteral("locked.jpg")));
        // Clears what a wrong move would have left, so that one failing row does not change the
        // names the next row meets.
        QFile::remove(tree.path(QStringLiteral("Day 2024-06-20/photo.jpg")));
    }
}

TEST_F(ArchiveEngineTest, AFileOpenedSinceItWasFoundUnusedIsNotMoved)
{
    const QString source = tree.writeFile(QStringLiteral("movie.mkv"));
    {
        // This descriptor is closed at the end of the block, so it cannot count as an open file
        // when the engine looks at the same file later.
        const UniqueFd probe(::open(PosixPath::encode(source).constData(), O_RDONLY | O_CLOEXEC));
        if (WriteLeaseProbe::probe(probe.get()) == WriteLeaseProbe::Result::unsupported)
            GTEST_SKIP() << "this system refuses write leases, so open files cannot be told";
    }
    // A writer that takes no flock opens the file after the lock is taken, just before the rename.
    bool opensWriter = true;
    // Lives outside the wrapper so that the file stays open for writing through the rest of the
    // move, until the test closes it.
    UniqueFd writer;
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.lockFile = [&, liveLock = operations.lockFile](const QString& path) {
        auto lock = liveLock(path);
        // Opens the writer on the first lock only. The second move goes through the same
        // operations and has to meet a file nobody else has open.
        if (std::exchange(opensWriter, false))
            writer.reset(::open(PosixPath::encode(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
        return lock;
    };
    const ArchiveEngine racing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);

    const auto refused = racing.moveFile(source, today, today, root(), std::nullopt, std::nullopt);
    // If the open had failed, the refusal below could not be put down to the writer.
    ASSERT_TRUE(writer);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(refused.errorMessage, QStringLiteral("文件仍被其他进程占用：movie.mkv"));
    EXPECT_TRUE(tree.exists(QStringLiteral("movie.mkv")));
    EXPECT_FALSE(tree.exists(QStringLiteral("Day 2024-06-20/movie.mkv")));

    // Closing the writer is the one change between the two moves, so the second shows that the
    // open file alone caused the refusal.
    writer.reset();
    const auto moved = racing.moveFile(source, today, today, root(), std::nullopt, std::nullopt);
    EXPECT_TRUE(moved.succeeded) << moved.errorMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(tree.exists(QStringLiteral("Day 2024-06-20/movie.mkv")));
}

TEST_F(ArchiveEngineTest, AFailedCreationNamesTheDayFolderNotItsStagingFolder)
{
    // A Downloads folder the user cannot write to: making the hidden staging folder fails.
    ASSERT_EQ(::chmod(PosixPath::encode(root()).constData(), 0555), 0);
    // Run without privileges because root is not bound by the folder's mode bits and would create
    // the folder all the same. The text is returned and checked here, after the mode has been
    // restored for the cleanup.
    const QString message = test::textWithoutPrivileges([this] {
        return engine.prepareTargetFolder(today, today, root()).errorMessage.value_or(QStringLiteral("(none)"));
    });
    ::chmod(PosixPath::encode(root()).constData(), 0700);
    EXPECT_TRUE(message.endsWith(tree.path(QStringLiteral("Day 2024-06-20")))) << message.toStdString();
    EXPECT_FALSE(message.contains(ManagedFolderCreator::temporaryPrefix)) << message.toStdString();
}

TEST_F(ArchiveEngineTest, NameThatAppearsBeforeTheRenameIsNeverOverwritten)
{
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // Copied before the member is replaced, as the wrapper would otherwise call itself.
    const auto liveMove = operations.moveItem;
    operations.moveItem = [&](const QString& from, const QString& to) {
        // The free name has been chosen by now, so this file takes it between the check and the
        // rename. Only a rename that refuses to replace an existing file keeps both contents.
        tree.writeFile(QStringLiteral("Day 2024-06-20/photo.jpg"), "someone else's"); // the race
        return liveMove(from, to);
    };
    const ArchiveEngine racing(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
    const QString source = tree.writeFile(QStringLiteral("photo.jpg"), "mine");
    const auto result = racing.moveFile(source, today, today, root(), std::nullopt, std::nullopt);
    EXPECT_FALSE(result.succeeded);
    ASSERT_TRUE(result.errorMessage);
    EXPECT_EQ(tree.read(QStringLiteral("photo.jpg")), QByteArray("mine"));
    EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20/photo.jpg")), QByteArray("someone else's"));
}

TEST_F(ArchiveEngineTest, CollidingNameNearTheLimitIsShortenedToFit)
{
    // With ".txt" the name has 254 bytes and fits a limit of 255, but " (1)" adds four and would
    // make it 258, so the stem has to give up three.
    const QString stem = QString(250, u'a');
    const struct
    {
        const char* name;
        std::optional<int> injectedLimit; // none: the file system's own
        // The expected names fill their limits exactly: 247 + 4 + 4 = 255 and 135 + 4 + 4 = 143.
        QString expected;
    } rows[] = {
        {"limit of the file system", std::nullopt, QString(247, u'a') + QStringLiteral(" (1).txt")},
        {"smaller limit", 143, QString(135, u'a') + QStringLiteral(" (1).txt")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ArchiveFileOperations operations = ArchiveFileOperations::live();
        if (row.injectedLimit)
            operations.maximumNameBytes = [limit = *row.injectedLimit](const QString&) { return limit; };
        const ArchiveEngine limited(ArchiveCalendar(QTimeZone("Europe/Berlin")), operations);
        // The taken name is longer than the injected limit of 143; only the name the engine picks
        // has to keep to it.
        tree.writeFile(QStringLiteral("Day 2024-06-20/") + stem + QStringLiteral(".txt"), "filed earlier");
        const QString source = tree.writeFile(stem + QStringLiteral(".txt"), "new download");

        const auto result = limited.moveFile(source, today, today, root(), std::nullopt, std::nullopt);
        EXPECT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
        EXPECT_EQ(result.destinationPath, tree.path(QStringLiteral("Day 2024-06-20/") + row.expected));
        EXPECT_EQ(tree.read(QStringLiteral("Day 2024-06-20/") + row.expected), QByteArray("new download"));
        EXPECT_FALSE(tree.exists(stem + QStringLiteral(".txt")));
        QFile::remove(result.destinationPath);
    }
}

// A dot at the start or the end does not begin an extension, so ".env" and "notes." are all stem,
// and of several inner dots the last one counts.
TEST(CollisionNameResolverTest, SplitsAtTheLastInnerDot)
{
    const struct
    {
        const char* name;
        const char* stem;
        const char* extension;
    } rows[] = {{"archive.tar.gz", "archive.tar", ".gz"},
                {"report.pdf", "report", ".pdf"},
                {".env", ".env", ""},
                {"notes.", "notes.", ""},
                {"README", "README", ""},
                {"a.b", "a", ".b"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto split = CollisionNameResolver::splitFileName(QString::fromLatin1(row.name));
        EXPECT_EQ(split.stem, QString::fromLatin1(row.stem));
        EXPECT_EQ(split.extensionWithDot, QString::fromLatin1(row.extension));
    }
    // Even when nothing is taken the result carries "(1)": freeName is meant for a name already
    // known to collide and does not try the original.
    const auto never = [](const QString&) { return false; };
    EXPECT_EQ(CollisionNameResolver::freeName(QStringLiteral("report.pdf"), false, 255, never),
              QStringLiteral("report (1).pdf"));
    // For a folder the dot is part of the name, so the counter goes to the end and not before
    // ".2".
    EXPECT_EQ(CollisionNameResolver::freeName(QStringLiteral("v1.2"), true, 255, never), QStringLiteral("v1.2 (1)"));
}

TEST(CollisionNameResolverTest, ShortensTheStemOnlyWhenTheNameWouldNotFit)
{
    const auto repeated = [](const char* text, qsizetype times) { return QString::fromUtf8(text).repeated(times); };
    const QString cjk = QStringLiteral("文");            // 3 bytes
    const QString emoji = QStringLiteral("😀");           // 4 bytes, two UTF-16 units
    const QString coder = QStringLiteral("👩‍💻"); // 11 bytes: woman, joiner, computer
    // Limits count UTF-8 bytes, while the stem is cut by whole characters, so a result may stay
    // below the limit. For 83 CJK characters with ".txt" the numbered name needs 249 + 4 + 4 = 257
    // bytes; one character less gives 254. The joined emoji after 240 letters would make 240 + 11
    // + 4 + 3 = 258 and goes as a whole, leaving 247.
    const struct
    {
        const char* name;
        QString input;
        bool isFolder;
        int limit;
        // With nine names taken the tenth candidate is chosen. Its " (10)" needs five bytes
        // instead of four, so the stem shrinks from 247 to 246 letters.
        int taken; // how many of the first candidates exist
        // If the extension alone leaves no room for a stem, it is not kept apart: "a." and 250
        // letters are cut at the end to 2 + 249 bytes, and " (1)" follows to make 255.
        QString expected;
    } rows[] = {
        {"short name", QStringLiteral("report.pdf"), false, 143, 0, QStringLiteral("report (1).pdf")},
        {"ASCII that just fits", repeated("a", 247) + QStringLiteral(".pdf"), false, 255, 0,
         repeated("a", 247) + QStringLiteral(" (1).pdf")},
        {"ASCII one byte over", repeated("a", 248) + QStringLiteral(".pdf"), false, 255, 0,
         repeated("a", 247) + QStringLiteral(" (1).pdf")},
        {"ASCII near the limit", repeated("a", 250) + QStringLiteral(".pdf"), false, 255, 0,
         repeated("a", 247) + QStringLiteral(" (1).pdf")},
        {"longer counter", repeated("a", 250) + QStringLiteral(".pdf"), false, 255, 9,
         repeated("a", 246) + QStringLiteral(" (10).pdf")},
        {"ASCII without extension", repeated("a", 253), false, 255, 0, repeated("a", 251) + QStringLiteral(" (1)")},
        {"folder keeps no extension", repeated("d", 252) + QStringLiteral(".x"), true, 255, 0,
         repeated("d", 251) + QStringLiteral(" (1)")},
        {"CJK", cjk.repeated(83) + QStringLiteral(".txt"), false, 255, 0,
         cjk.repeated(82) + QStringLiteral(" (1).txt")},
        {"CJK, eCryptfs limit", cjk.repeated(47) + QStringLiteral(".txt"), false, 143, 0,
         cjk.repeated(45) + QStringLiteral(" (1).txt")},
        {"CJK that fits the smaller limit", cjk.repeated(45) + QStringLiteral(".txt"), false, 143, 0,
         cjk.repeated(45) + QStringLiteral(" (1).txt")},
        {"emoji", emoji.repeated(62) + QStringLiteral(".png"), false, 255, 0,
         emoji.repeated(61) + QStringLiteral(" (1).png")},
        {"emoji, eCryptfs limit, no extension", emoji.repeated(35), false, 143, 0,
         emoji.repeated(34) + QStringLiteral(" (1)")},
        {"a four-byte character is dropped whole", QStringLiteral("abcd") + emoji.repeated(61) + QStringLiteral(".png"),
         false, 255, 0, QStringLiteral("abcd") + emoji.repeated(60) + QStringLiteral(" (1).png")},
        {"an emoji sequence is dropped whole", repeated("a", 240) + coder + QStringLiteral(".md"), false, 255, 0,
         repeated("a", 240) + QStringLiteral(" (1).md")},
        {"extension too long to keep", QStringLiteral("a.") + repeated("b", 250), false, 255, 0,
         QStringLiteral("a.") + repeated("b", 249) + QStringLiteral(" (1)")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList asked;
        const QString chosen =
            CollisionNameResolver::freeName(row.input, row.isFolder, row.limit, [&](const QString& candidate) {
                asked.append(candidate);
                // The candidate was added just before, so the size includes it: with taken at 0
                // the first answer is already false, and with 9 the tenth is.
                return asked.size() <= row.taken;
            });
        EXPECT_EQ(chosen, row.expected);
        // One question per taken name and one for the free name, so no number is skipped or asked
        // about twice.
        EXPECT_EQ(asked.size(), row.taken + 1);
        for (const QString& candidate : asked) {
            // Rejected candidates are checked as well, because the stem is fitted anew as the
            // counter grows.
            EXPECT_LE(candidate.toUtf8().size(), row.limit) << candidate.toStdString();
            // An emoji here takes two UTF-16 units, and a cut between them would leave a lone
            // surrogate.
            EXPECT_TRUE(candidate.isValidUtf16()) << "never half a character";
        }
    }
}

} // namespace
} // namespace quorvel
