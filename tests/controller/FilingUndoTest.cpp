/*
 * Exercises taking back a filing through the controller, against real files in a temporary
 * Downloads folder. A typical test writes an item, lets two scans file it, looks up the filing's
 * history record and passes its id to undo. It then checks three things together: where the item
 * is on disk, the status or message given, and the records left in the history. The fixture's
 * clock and uptime are plain members which the running controller reads through lambdas, so a test
 * moves time by assigning to them. Items written before start() are filed by organizing existing
 * files, later ones by the scans.
 */
#include "ControllerTestEnvironment.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerPreferences.h"
#include "controller/ControllerState.h"
#include "controller/DownloadsIndexReconciler.h"
#include "controller/FilingUndo.h"
#include "controller/LibraryQueries.h"
#include "controller/ManagedFolderMigration.h"
#include "core/ArchiveDay.h"
#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "records/HistoryStore.h"
#include "services/LoginItemService.h"
#include "support/ArchiveBuilder.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

using test::runTask;
using test::runVoidTask;

// A controller authorised on a temporary Downloads folder whose wall clock and uptime the test sets;
// every scan is one the test asked for. Stopping and starting again is a restart over the same stores.
class FilingUndoTest : public ::testing::Test
{
protected:
    // The settings and the clock are in place before the controller is made, and uptime before it
    // is authorized. Both lambdas capture the fixture, so a later change to now or uptime reaches
    // a controller already running.
    void start()
    {
        environment.settings().setValue(ControllerPreferences::onboardingCompletedKey, true);
        environment.clock = [this] { return now; };
        controller = environment.makeController();
        controller->context().uptime = [this] { return uptime; };
        ASSERT_TRUE(environment.authorizeWithScansLeftToTheTest(*controller));
    }

    void restart()
    {
        // A scan still running is waited for, so the controller is not destroyed in the middle of
        // one.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !controller->pipeline().isScanInProgress(); }));
        // The old controller has to go first: the assignment in start() builds the new one before
        // it lets go of the old, and two would then be open on the same stores.
        controller.reset();
        start();
    }

    // Two looks, the quiet interval apart: a final item is filed by the second.
    bool fileWhatIsNew()
    {
        // Waits out a scan already running before asking for its own. The result is false if that
        // wait times out or the scan task fails.
        const auto scan = [this] {
            return QTest::qWaitFor([this] { return !controller->pipeline().isScanInProgress(); }) &&
                   runVoidTask(controller->pipeline().scanAndProcessCandidates(/*discoverAutomaticFiles=*/true));
        };
        if (!scan())
            return false;
        // Only uptime moves between the two looks. The wall clock stays, so todayFolder() names
        // the same folder before and after.
        uptime += 11s;
        return scan();
    }

    // The name may hold a subfolder, as in "sub/notes.txt". The returned path is what tests later
    // hand to identity() and QFile.
    QString write(const QString& name, const QByteArray& contents = QByteArrayLiteral("data"))
    {
        return environment.tree().writeFile(QStringLiteral("Downloads/") + name, contents);
    }
    QString path(const QString& name) const { return environment.downloads() + u'/' + name; }
    // Worked out from now at the moment of the call, with the same day as filing day and as
    // current day. A test that moves now on must keep the earlier result if it still needs it.
    QString todayFolder() const
    {
        const ArchiveDay today = ArchiveDay::fromDate(now);
        return path(ArchivePathRouter().route(today, today).relativePath());
    }
    // Compared before filing and after undo: an equal value shows that the very item came back,
    // not a copy with the same name and contents.
    static QString identity(const QString& path) { return FileSystemIdentity::identifier(path, false, true).value(); }

    QList<OperationRecord> history() { return test::historyOf(*controller); }
    // The latest successful filing of the item named.
    std::optional<OperationRecord> filingOf(const QString& name)
    {
        // The first match is returned, so this gives the latest filing because the history is read
        // newest first. Checking the kind keeps out undo records, which carry the same file name.
        for (const OperationRecord& record : history())
            if (record.fileName == name && record.succeeded && record.operationKind == HistoryOperationKind::fileMove)
                return record;
        return std::nullopt;
    }
    // Failed attempts are kept too; the refusal tests count on finding them here.
    QList<OperationRecord> undoRecords()
    {
        QList<OperationRecord> records = history();
        records.removeIf(
            [](const OperationRecord& record) { return record.operationKind != HistoryOperationKind::undoFiling; });
        return records;
    }

    // A task that yields no value becomes a default outcome, so a test can compare its status and
    // message without first testing for an empty result.
    FilingUndoOutcome undo(const QUuid& id, bool dryRun = false)
    {
        return runTask(controller->undo(id, dryRun)).value_or(FilingUndoOutcome{});
    }

    // Declared before the controller and so destroyed after it: the folder, settings and stores
    // outlast the object using them.
    test::ControllerTestEnvironment environment;
    std::unique_ptr<QuorvelController> controller;
    // Midday keeps the starting time well away from a change of date. Tests move it by whole days.
    QDateTime now = QDateTime(QDate::currentDate(), QTime(12, 0));
    // Independent of now and advanced by fileWhatIsNew(). It is not set back by restart(), so the
    // new controller sees it carry on from the same value.
    Uptime uptime = 1000s;
};

// --- A file and an extracted folder ----------------------------------------------------------------

struct FiledItem
{
    // For a folder this is also the stem of the archive: "photos" is expected beside "photos.zip".
    const char* name;
    bool extractedFolder;
};

class UndoOneItemTest : public FilingUndoTest, public ::testing::WithParamInterface<FiledItem>
{
};

// Follows one item out and back. The identity is read before filing, while the item is still at
// its original path, and serves as the reference after undo and again after further scans.
TEST_P(UndoOneItemTest, GoesBackUnderItsNameWithItsOwnRecordAndIsNotFiledAgain)
{
    const QString name = QString::fromLatin1(GetParam().name);
    // The archive exists before the controller starts and the folder appears afterwards with the
    // same entries and contents, as if just extracted. The final count of two records also shows
    // that the archive itself was not filed.
    if (GetParam().extractedFolder) {
        ASSERT_TRUE(test::ArchiveBuilder()
                        .file(name + QStringLiteral("/a.jpg"), QByteArray(700, 'a'))
                        .file(name + QStringLiteral("/sub/b.txt"), "bee")
                        .write(path(name + QStringLiteral(".zip"))));
    }
    start();
    if (GetParam().extractedFolder) {
        environment.tree().writeFile(QStringLiteral("Downloads/") + name + QStringLiteral("/a.jpg"),
                                     QByteArray(700, 'a'));
        environment.tree().writeFile(QStringLiteral("Downloads/") + name + QStringLiteral("/sub/b.txt"), "bee");
    } else {
        write(name, "report");
    }
    const QString original = path(name);
    const QString before = identity(original);
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(name);
    ASSERT_TRUE(filing);
    ASSERT_FALSE(QFileInfo::exists(original));
    // Fixes where the item went, since undo is expected to start from this recorded destination.
    ASSERT_EQ(filing->destinationPath, todayFolder() + u'/' + name);

    const FilingUndoOutcome outcome = undo(filing->id);
    EXPECT_EQ(outcome.status, FilingUndoOutcome::Status::done);
    EXPECT_EQ(outcome.restored, 1);
    EXPECT_EQ(controller->state().statusMessage(),
              QStringLiteral("已撤销整理：“") + name + QStringLiteral("”已放回原处。"));
    // The original path holds the same item again, and the check after it makes sure nothing
    // stayed behind in the day folder.
    EXPECT_EQ(identity(original), before);
    EXPECT_FALSE(QFileInfo::exists(filing->destinationPath));
    if (GetParam().extractedFolder) {
        EXPECT_TRUE(QFile::exists(original + QStringLiteral("/sub/b.txt")));
    }

    // The undo gets a record of its own with the paths swapped: its source is where the filing put
    // the item, its destination where the item came from. The category is carried over from the
    // filing.
    const QList<OperationRecord> undone = undoRecords();
    ASSERT_EQ(undone.size(), 1);
    EXPECT_TRUE(undone[0].succeeded);
    EXPECT_EQ(undone[0].fileName, name);
    EXPECT_EQ(undone[0].sourcePath, filing->destinationPath);
    EXPECT_EQ(undone[0].destinationPath, original);
    EXPECT_EQ(undone[0].fileCategory, filing->fileCategory);

    // Once is all: neither the filing again nor the undo's own record can be taken back.
    EXPECT_EQ(undo(filing->id).message, FilingUndo::alreadyUndoneMessage());
    EXPECT_EQ(undo(undone[0].id).message, FilingUndo::notUndoableMessage());

    // The next scans leave it where the user wanted it.
    ASSERT_TRUE(fileWhatIsNew());
    EXPECT_EQ(identity(original), before);
    EXPECT_EQ(undoRecords().size(), 1);
    // One filing and one undo. The two rejected calls above added no record, unlike the refusals
    // in UndoRefusalTest, which are written down as failed undos.
    EXPECT_EQ(history().size(), 2);
}

// The last argument turns the parameter into the suffix of the test name, giving "file" and
// "folder".
INSTANTIATE_TEST_SUITE_P(FileAndFolder, UndoOneItemTest,
                         ::testing::Values(FiledItem{"report.pdf", false}, FiledItem{"photos", true}),
                         [](const auto& info) { return info.param.extractedFolder ? "folder" : "file"; });

// --- A batch ---------------------------------------------------------------------------------------

TEST_F(FilingUndoTest, ABatchOfFiveGoesBackInOneCallAfterADryRunThatMovesNothing)
{
    start();
    QStringList names;
    for (int index = 1; index <= 5; ++index) {
        names.append(QStringLiteral("item-%1.txt").arg(index));
        write(names.last(), QByteArray::number(index));
    }
    // All five files are written before the first look, so the same pair of scans files them and
    // they share one batch.
    ASSERT_TRUE(fileWhatIsNew());
    for (const QString& name : std::as_const(names))
        ASSERT_TRUE(QFile::exists(todayFolder() + u'/' + name)) << name.toStdString();
    // Taken while the filing is the latest thing done; the id is used further down to undo exactly
    // this batch.
    const QUuid batch = controller->pipeline().lastFiledBatch();
    ASSERT_FALSE(batch.isNull());

    // A dry run goes through the same checks and reports 5 as restored, meaning the number that
    // would go back. The files still in the day folder and the empty list of undo records show
    // that it changed nothing.
    const auto dry = runTask(controller->undoLatest(/*wholeBatch=*/true, /*dryRun=*/true));
    ASSERT_TRUE(dry);
    EXPECT_EQ(dry->restored, 5);
    EXPECT_EQ(dry->lines.size(), 5);
    EXPECT_EQ(dry->message, QStringLiteral("可以撤销 5 项整理。"));
    for (const QString& name : std::as_const(names))
        EXPECT_TRUE(QFile::exists(todayFolder() + u'/' + name)) << name.toStdString();
    EXPECT_TRUE(undoRecords().isEmpty());

    // Undoing by id after the dry run also shows that the dry run did not use the batch up.
    const auto outcome = runTask(controller->undoBatch(batch));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, FilingUndoOutcome::Status::done);
    EXPECT_EQ(outcome->restored, 5);
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("已撤销 5 项整理。"));
    for (const QString& name : std::as_const(names)) {
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(todayFolder() + u'/' + name)) << name.toStdString();
    }
    // A batch is recorded item by item, so five files give five undo records. With all of them
    // taken back, a second call finds nothing left.
    EXPECT_EQ(undoRecords().size(), 5);
    EXPECT_EQ(runTask(controller->undoBatch(batch))->message, FilingUndo::nothingToUndoMessage());
}

// --- Refusals --------------------------------------------------------------------------------------

struct Refusal
{
    // Becomes the suffix of the test name, so it has to be a plain identifier.
    const char* name;
    bool deep; // filed by a run that went one folder down
    // Applied after filing and before undo. It gets the filed item's path and the folder the item
    // came from, and a row uses whichever it needs to disturb.
    std::function<void(const QString& destination, const QString& sourceFolder)> change;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    QString (*expected)(const QString& name);
};

class UndoRefusalTest : public FilingUndoTest, public ::testing::WithParamInterface<Refusal>
{
};

// Each row files the same small file, disturbs one thing and expects undo to leave the disk as it
// found it. The listings are taken after the disturbance, so a difference can come only from the
// undo.
TEST_P(UndoRefusalTest, SaysWhyAndMovesNothing)
{
    const Refusal& row = GetParam();
    const QString name = QStringLiteral("notes.txt");
    const QString relative = row.deep ? QStringLiteral("sub/") + name : name;
    // Written before start(), so it counts as an existing file and is filed through
    // organizeExistingFiles() with a scope that reaches it.
    write(relative, "notes");
    start();
    ASSERT_TRUE(runVoidTask(
        controller->organizeExistingFiles(row.deep ? ExistingFileOrganizationScope::includingImmediateSubfolders
                                                   : ExistingFileOrganizationScope::topLevel)));
    // Gives the item its two looks, the quiet interval apart, so that it is filed by the time its
    // record is looked up.
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(name);
    ASSERT_TRUE(filing);
    ASSERT_EQ(filing->sourcePath, path(relative));

    // For a deep row the second argument is the "sub" folder; for the others it is Downloads
    // itself.
    row.change(filing->destinationPath, QFileInfo(filing->sourcePath).path());
    const QStringList dayFolderBefore = QDir(todayFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // QDir::System makes the listing include broken links on Unix, which would otherwise be left
    // out.
    const QStringList downloadsBefore =
        QDir(environment.downloads()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const FilingUndoOutcome outcome = undo(filing->id);
    EXPECT_EQ(outcome.status, FilingUndoOutcome::Status::refused);
    EXPECT_EQ(outcome.message, row.expected(name));
    EXPECT_EQ(controller->state().statusMessage(), row.expected(name));
    EXPECT_EQ(QDir(todayFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dayFolderBefore);
    EXPECT_EQ(QDir(environment.downloads()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              downloadsBefore);
    // The attempt is in the history as a failed undo; the filing stays open to a later try.
    const QList<OperationRecord> undone = undoRecords();
    ASSERT_EQ(undone.size(), 1);
    EXPECT_FALSE(undone[0].succeeded);
    EXPECT_EQ(undone[0].errorMessage, row.expected(name));
}

// Written beside it and renamed over it, as a program saving a file does: another file, whose inode
// cannot be the old one's.
void replaceWithAnotherFile(const QString& destination, const QString&)
{
    // In the same folder as the target, so the rename stays on one file system and simply swaps
    // the entry.
    const QString beside = destination + QStringLiteral(".new");
    QFile other(beside);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's notes");
    other.close();
    // The C function replaces an existing target, while QFile::rename() refuses to.
    ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(destination).constData()), 0);
}

// The two rows that remove the source folder are the deep ones: they can delete "sub" and leave
// the Downloads folder standing.
INSTANTIATE_TEST_SUITE_P(
    EveryReason, UndoRefusalTest,
    ::testing::Values(
        Refusal{"identityChanged", false, replaceWithAnotherFile,
                [](const QString& name) {
                    return FilingUndo::refusalMessage(FilingReversal::Outcome::identityChanged, name);
                }},
        Refusal{
            "gone", false, [](const QString& destination, const QString&) { ASSERT_TRUE(QFile::remove(destination)); },
            [](const QString& name) { return FilingUndo::refusalMessage(FilingReversal::Outcome::itemGone, name); }},
        Refusal{"sourceFolderGone", true,
                [](const QString&, const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); },
                [](const QString& name) {
                    return FilingUndo::refusalMessage(FilingReversal::Outcome::originalFolderGone, name);
                }},
        Refusal{"sourceFolderBecameALink", true,
                [](const QString&, const QString& folder) {
                    // The folder is replaced by a link of the same name to a real folder. The
                    // original path therefore still resolves, and the refusal must come from
                    // noticing the link, not from a missing folder.
                    ASSERT_TRUE(QDir(folder).removeRecursively());
                    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("-elsewhere")));
                    ASSERT_TRUE(QFile::link(folder + QStringLiteral("-elsewhere"), folder));
                },
                [](const QString& name) {
                    return FilingUndo::refusalMessage(FilingReversal::Outcome::originalFolderIsLink, name);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The filing's recorded destination no longer exists here, yet the message must differ from the
// one for a vanished item, because the item is still there under its migrated folder.
TEST_F(FilingUndoTest, AnItemAMigrationMovedOnIsRefusedWithItsOwnMessage)
{
    start();
    write(QStringLiteral("old.pdf"));
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(QStringLiteral("old.pdf"));
    ASSERT_TRUE(filing);

    // Three weeks later the day folder has moved under its month (or year) folder.
    const QString dayFolder = todayFolder();
    // Kept before the clock moves, because the route depends on both the filing day and the
    // current day. The new location is this same day routed as seen 21 days later.
    const ArchiveDay filedOn = ArchiveDay::fromDate(now);
    now = now.addDays(21);
    ASSERT_TRUE(runVoidTask(controller->migration().migrateManagedFolders()));
    const QString migrated =
        path(ArchivePathRouter().route(filedOn, ArchiveDay::fromDate(now)).relativePath()) + QStringLiteral("/old.pdf");
    ASSERT_FALSE(QFileInfo::exists(dayFolder));
    ASSERT_TRUE(QFile::exists(migrated));
    // The moves set further passes going; paused, none starts, and undo does not wait for one.
    controller->setPaused(true);
    // Undo is unavailable while a migration runs or a folder still has a pending path, as the next
    // test shows. Waiting for both to clear makes sure the refusal tested is the one about the
    // moved item.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        const QList<ManagedDayFolder> folders = test::managedFoldersOf(*controller);
        return !controller->migration().isMigrationInProgress() &&
               std::ranges::none_of(
                   folders, [](const ManagedDayFolder& folder) { return folder.pendingRelativePath.has_value(); });
    }));

    const FilingUndoOutcome outcome = undo(filing->id);
    EXPECT_EQ(outcome.status, FilingUndoOutcome::Status::refused);
    EXPECT_EQ(outcome.message, FilingUndo::movedOnByMigrationMessage(QStringLiteral("old.pdf")));
    EXPECT_TRUE(QFile::exists(migrated));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("old.pdf"))));
}

// No migration runs here. A stored folder record with a pending path is enough to hold undo back,
// even for an item whose file is untouched.
TEST_F(FilingUndoTest, NothingIsTakenBackWhileAMigrationIntentWaits)
{
    start();
    write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(QStringLiteral("a.pdf"));
    ASSERT_TRUE(filing);
    QList<ManagedDayFolder> folders = test::managedFoldersOf(*controller);
    ASSERT_EQ(folders.size(), 1);
    // The stored record is copied and given a pending destination, which puts the folder in the
    // state of a move intended but not yet carried out.
    ManagedDayFolder waiting = folders[0];
    waiting.pendingRelativePath = QStringLiteral("Month 2000-01/") + waiting.relativePath;
    waiting.pendingDestinationExpectedAbsent = true;
    ASSERT_TRUE(test::saveManagedFolder(*controller, waiting));

    const FilingUndoOutcome outcome = undo(filing->id);
    // Unavailable is distinct from refused: the item was not judged at all, so it stays filed and
    // no failed undo is written to the history.
    EXPECT_EQ(outcome.status, FilingUndoOutcome::Status::unavailable);
    EXPECT_EQ(outcome.message, FilingUndo::migrationRunningMessage());
    EXPECT_TRUE(QFile::exists(filing->destinationPath));
    EXPECT_TRUE(undoRecords().isEmpty());
}

TEST_F(FilingUndoTest, ATakenNameGivesACollisionNameAndTheStatusSaysSo)
{
    start();
    write(QStringLiteral("a.txt"), "filed");
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(QStringLiteral("a.txt"));
    ASSERT_TRUE(filing);
    // Takes the original name after the first file has left it, so undo finds the place occupied.
    write(QStringLiteral("a.txt"), "newer download");

    const FilingUndoOutcome outcome = undo(filing->id);
    EXPECT_EQ(outcome.status, FilingUndoOutcome::Status::done);
    EXPECT_EQ(controller->state().statusMessage(),
              QStringLiteral("已撤销整理：原名称“a.txt”已被占用，已以“a (1).txt”放回原处。"));
    // The newcomer keeps its name and contents, and the filed item gets the numbered name. The
    // undo record holds the name really used, "a (1).txt", not the one the filing came from.
    EXPECT_EQ(environment.tree().read(QStringLiteral("Downloads/a.txt")), QByteArrayLiteral("newer download"));
    EXPECT_EQ(environment.tree().read(QStringLiteral("Downloads/a (1).txt")), QByteArrayLiteral("filed"));
    EXPECT_EQ(undoRecords().value(0).destinationPath, path(QStringLiteral("a (1).txt")));
}

// --- Not filed again by itself -----------------------------------------------------------------

class NotFiledAgainTest : public FilingUndoTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(NotFiledAgainTest, ByTheNextScansNorAfterARestart)
{
    const bool delayed = GetParam();
    // Set before start(), so the controller comes up in the mode under test.
    environment.settings().setValue(ControllerPreferences::delayedOrganizationEnabledKey, delayed);
    start();
    const QString file = write(QStringLiteral("kept.pdf"), "kept");
    const QString before = identity(file);
    if (delayed) // delayed filing takes the items of earlier days
        now = now.addDays(1);
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(QStringLiteral("kept.pdf"));
    ASSERT_TRUE(filing);
    ASSERT_EQ(undo(filing->id).status, FilingUndoOutcome::Status::done);
    ASSERT_TRUE(QFile::exists(file));

    // Tried twice, first with the same controller and then after a restart. The second shows that
    // the decision to leave the item alone is kept in the stores and not just in memory.
    ASSERT_TRUE(fileWhatIsNew());
    EXPECT_EQ(identity(file), before);
    restart();
    ASSERT_TRUE(fileWhatIsNew());
    EXPECT_EQ(identity(file), before);
    EXPECT_EQ(history().size(), 2);

    if (!delayed)
        return;
    // Changed, it is a download like any other again.
    QFile changed(file);
    // Appending takes the file from 4 to 13 bytes at the same path. It is then filed once more,
    // which makes the third record after the filing and the undo.
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write(" and more");
    changed.close();
    ASSERT_TRUE(fileWhatIsNew());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(history().size(), 3);
}

// Bool() yields false and true, so the test runs once in each mode.
INSTANTIATE_TEST_SUITE_P(BothModes, NotFiledAgainTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "delayed" : "immediate"; });

TEST_F(FilingUndoTest, OrganisingExistingFilesExplicitlyTakesTakenBackItemsUpAgain)
{
    environment.settings().setValue(ControllerPreferences::delayedOrganizationEnabledKey, true);
    start();
    const QString file = write(QStringLiteral("again.pdf"));
    now = now.addDays(1);
    ASSERT_TRUE(fileWhatIsNew());
    const auto filing = filingOf(QStringLiteral("again.pdf"));
    ASSERT_TRUE(filing);
    ASSERT_EQ(undo(filing->id).status, FilingUndoOutcome::Status::done);
    // The scans alone would leave the item where it is, as NotFiledAgainTest shows. This explicit
    // request is what lets the following two looks file it again.
    ASSERT_TRUE(runVoidTask(controller->organizeExistingFiles(ExistingFileOrganizationScope::topLevel)));
    ASSERT_TRUE(fileWhatIsNew());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
} // namespace quorvel
