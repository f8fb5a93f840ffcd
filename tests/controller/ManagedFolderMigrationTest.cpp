/*
 * Runs a controller over a test Downloads folder and checks which day folders a migration pass
 * moves, adopts, registers or refuses, and when it pauses. A test first lays out folders, markers
 * and stored records through the fixture, then calls start(), which hands the seeding stores to
 * the controller, and then migrate(), which waits until the passes have settled. Results are read
 * from the disk, from the controller's state and from the store files opened afresh. The clock
 * stands at 2024-06-20, so 2024-06-19 belongs directly in Downloads while 2024-06-01 belongs in
 * "Month 2024-06".
 */
#include "ControllerTestEnvironment.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerPreferences.h"
#include "controller/ControllerState.h"
#include "controller/ManagedFolderMigration.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runVoidTask;

// Tells the user that the target is an existing folder Quorvel does not manage, so the merge was
// refused. It is compared for equality, so a change of wording in the product has to be repeated
// here.
const QString unmanagedTargetMessage =
    QStringLiteral("迁移目标是未经 Quorvel 管理的已有目录；为避免移动用户文件，已拒绝合并。");

// A controller on 2024-06-20 over a Downloads folder with managed day folders.
class MigrationFixture
{
public:
    // The stores are open before a controller exists, so a test can write records that the
    // controller then finds at its start.
    MigrationFixture() { m_seedStores = m_environment.openStores(); }

    [[nodiscard]] ControllerTestEnvironment& environment() { return m_environment; }
    [[nodiscard]] QString downloads() const { return m_environment.downloads(); }
    [[nodiscard]] QString path(const QString& relative) const { return downloads() + u'/' + relative; }

    // A folder below Downloads; marked for `markedDay` when given.
    QString makeFolder(const QString& relative, const std::optional<QString>& markedDay = std::nullopt)
    {
        const QString folder = path(relative);
        EXPECT_TRUE(QDir().mkpath(folder));
        if (markedDay) {
            // The marker can name a day other than the one in the folder's name; several tests use
            // this to build contradictory evidence.
            EXPECT_TRUE(QuorvelDirectoryOwnershipMarker::mark(folder, *markedDay));
        }
        return folder;
    }
    void writeFile(const QString& relative, const QByteArray& content)
    {
        m_environment.tree().writeFile(QStringLiteral("Downloads/") + relative, content);
    }
    [[nodiscard]] QString identity(const QString& relative) const
    {
        // A path without an identity gives an empty string and no failure here, so the folder has
        // to exist before this is called.
        return FileSystemIdentity::identifier(path(relative), true, false).value_or(QString());
    }
    // A managed folder made and recorded where it is, marked and with its identity.
    void addManagedFolder(const QString& day, const QString& relative)
    {
        makeFolder(relative, day);
        // The identity is read from the disk, which is why the folder is made first. Tests that
        // need a stale or foreign identity call makeFolder() and record() separately.
        record(ManagedDayFolder(day, relative, identity(relative)));
    }
    void record(const ManagedDayFolder& folder)
    {
        // Seeding has to happen before start(), which moves the stores away. A failed assertion
        // leaves just this helper; the test itself runs on with the failure noted.
        ASSERT_TRUE(m_seedStores.metadataStore->upsertManagedFolder(folder));
    }
    void recordOperation(const OperationRecord& operation)
    {
        ASSERT_TRUE(m_seedStores.metadataStore->appendOperationRecord(operation));
    }

    // The controller, authorised, not yet migrating: passes are run by the test.
    QuorvelController& start(std::optional<ArchiveFileOperations> operations = std::nullopt)
    {
        QuorvelControllerDependencies dependencies;
        dependencies.preferences = &m_environment.settings();
        // From here on the controller holds the stores, so record() and recordOperation() must not
        // be called after this.
        dependencies.stores = std::move(m_seedStores);
        dependencies.notificationCenter = m_environment.notifications;
        // A fixed date keeps the routing of the day folders independent of the day on which the
        // tests run.
        dependencies.clock = [] { return QDateTime(QDate(2024, 6, 20), QTime(12, 0)); };
        dependencies.engineOperations = std::move(operations);
        dependencies.openFolder = [](const QString&) {};
        m_controller = std::make_unique<QuorvelController>(std::move(dependencies));
        // The spy is in place before access is granted, so a signal sent during the authorisation
        // is counted too.
        QSignalSpy folderWork(m_controller.get(), &QuorvelController::folderWorkFinished);
        EXPECT_TRUE(runVoidTask(m_controller->authorizeDownloadsFolder(downloads())));
        EXPECT_TRUE(m_controller->state().hasFolderAccess());
        // The folder's own work goes on in a task of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return folderWork.count() > 0; }));
        // Attached after the folder's own work has ended, so passCount() starts from zero for the
        // test and goes on adding up over several migrate() calls.
        m_passes = std::make_unique<QSignalSpy>(&m_controller->migration(), &ManagedFolderMigration::passFinished);
        return *m_controller;
    }

    // One pass and every follow-up pass it starts.
    void migrate()
    {
        EXPECT_TRUE(runVoidTask(m_controller->migration().migrateManagedFolders()));
        // Follow-up passes are started from the event loop. These 20 ms let one begin; without
        // them the wait below could look between two passes and return too early.
        QTest::qWait(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_controller->migration().isMigrationInProgress(); }, 5000));
    }
    [[nodiscard]] int passCount() const { return int(m_passes->count()); }

    [[nodiscard]] QList<ManagedDayFolder> storedFolders() const
    {
        // Opened anew from its path, so the checks see what was written to the file and not what
        // the controller holds in memory. A store that fails to open is reported here, so the
        // empty list it returns cannot pass unnoticed as "no folders".
        auto store = LocalMetadataStore::open(m_environment.home() + QStringLiteral("/stores/metadata.json"));
        EXPECT_TRUE(store);
        return store ? store->loadManagedFolders() : QList<ManagedDayFolder>{};
    }
    [[nodiscard]] QList<OperationRecord> history() const
    {
        auto store = HistoryStore::open(m_environment.home() + QStringLiteral("/stores/history.sqlite"));
        EXPECT_TRUE(store);
        if (!store)
            return {};
        // One page of up to 100 records is enough, as the tests expect two at most.
        auto page = store->page(HistoryFilter{}, std::nullopt, 100);
        EXPECT_TRUE(page);
        return page ? page->records : QList<OperationRecord>{};
    }
    [[nodiscard]] const ControllerState& state() const { return m_controller->state(); }
    [[nodiscard]] QuorvelController& controller() { return *m_controller; }

private:
    // Members are destroyed in reverse order: the spy goes before the controller it watches, and
    // the environment with its folders and settings outlives both.
    ControllerTestEnvironment m_environment;
    QuorvelControllerStores m_seedStores;
    std::unique_ptr<QuorvelController> m_controller;
    std::unique_ptr<QSignalSpy> m_passes;
};

// --- Refusals: nothing moves on doubtful evidence -------------------------------------------------

TEST(ManagedFolderMigrationTest, ATargetTheSystemDoesNotOwnPausesWithNothingMoved)
{
    struct Row
    {
        const char* name;
        std::function<void(MigrationFixture&)> prepareTarget;
        QString message;
    };
    // The rows' lambdas capture this by reference, so it has to stay declared ahead of the table
    // and live as long as it.
    const QString target = QStringLiteral("Month 2024-06/Day 2024-06-01");
    const Row rows[] = {
        {"a user's folder of the same name",
         [&](MigrationFixture& f) {
             f.makeFolder(target);
             f.writeFile(target + QStringLiteral("/mine.txt"), "mine");
         },
         unmanagedTargetMessage},
        {"a folder marked for another day",
         [&](MigrationFixture& f) {
             // A marker alone is not enough: the source is the folder of 2024-06-01, so a target
             // marked 2024-06-02 counts as foreign.
             f.makeFolder(target, QStringLiteral("2024-06-02"));
             f.writeFile(target + QStringLiteral("/mine.txt"), "mine");
         },
         unmanagedTargetMessage},
        {"a file", [&](MigrationFixture& f) { f.writeFile(target, "mine"); },
         QStringLiteral("目录迁移目标无法验证或不是普通目录，未执行迁移。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh fixture for each row, because the pause is stored in the settings and would
        // carry over into the next one.
        MigrationFixture fixture;
        fixture.addManagedFolder(QStringLiteral("2024-06-01"), QStringLiteral("Day 2024-06-01"));
        fixture.writeFile(QStringLiteral("Day 2024-06-01/a.txt"), "a");
        row.prepareTarget(fixture);
        fixture.start();
        fixture.migrate();

        EXPECT_TRUE(fixture.state().isPaused());
        // Read through a new preferences object, to show that the pause was saved and not just set
        // in the running state.
        EXPECT_TRUE(ControllerPreferences(fixture.environment().settings()).isPaused());
        EXPECT_EQ(fixture.state().statusMessage(), row.message);
        EXPECT_EQ(fixture.environment().tree().read(QStringLiteral("Downloads/Day 2024-06-01/a.txt")), "a");
        EXPECT_FALSE(QFileInfo::exists(fixture.path(target + QStringLiteral("/a.txt"))));
        const auto folders = fixture.storedFolders();
        ASSERT_EQ(folders.size(), 1);
        EXPECT_EQ(folders.first().relativePath, QStringLiteral("Day 2024-06-01"));
        // No pending path may remain: a leftover intent would make a later pass treat the refused
        // move as one that was begun.
        EXPECT_FALSE(folders.first().pendingRelativePath);
        // A refusal before the first move leaves no history record, unlike the failed recovery in
        // the next test.
        EXPECT_TRUE(fixture.history().isEmpty());

        // Resuming is refused until a restart.
        fixture.controller().togglePaused();
        EXPECT_TRUE(fixture.state().isPaused());
        EXPECT_EQ(fixture.state().statusMessage(), row.message);
    }
}

TEST(ManagedFolderMigrationTest, AVanishedSourceWithASavedIntentPausesAndKeepsTheRecord)
{
    MigrationFixture fixture;
    // Neither the source nor the target is made on the disk, which is why the record is written
    // directly and carries a made-up identity in the current format.
    const ManagedDayFolder pending(QStringLiteral("2024-06-01"), QStringLiteral("Day 2024-06-01"),
                                   QStringLiteral("v2:00000000-0000-0000-0000-000000000001:42"),
                                   QStringLiteral("Month 2024-06/Day 2024-06-01"), std::nullopt, true);
    fixture.record(pending);
    fixture.start();
    fixture.migrate();

    EXPECT_TRUE(fixture.state().isPaused());
    EXPECT_EQ(fixture.state().statusMessage(),
              QStringLiteral("无法安全恢复未完成的目录迁移，记录已保留并暂停自动整理。"));
    // The whole record is compared, so the pending path has to survive as well. It is the
    // remaining trace of where the folder was meant to go.
    EXPECT_EQ(fixture.storedFolders(), QList<ManagedDayFolder>{pending});
    const auto history = fixture.history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_FALSE(history.first().succeeded);
    EXPECT_EQ(history.first().errorMessage, QStringLiteral("迁移意图仍存在，但来源与可验证目标均不可用。"));
    EXPECT_EQ(history.first().operationKind, HistoryOperationKind::managedFolderMigration);
    EXPECT_EQ(history.first().trigger, HistoryOperationTrigger::scheduledMigration);
}

// The engine verifies folders that need no move: what it finds there decides, not the pass.
TEST(ManagedFolderMigrationTest, EveryFolderIsHandedToTheEngineAlsoWhenInPlace)
{
    struct Row
    {
        const char* name;
        std::function<void(MigrationFixture&)> change;
        // Expected outcomes: a pause goes with one history record, and recordKept tells whether
        // the stored folder survives the pass.
        bool paused;
        QString message; // when paused
        bool recordKept;
    };
    const QString place = QStringLiteral("Day 2024-06-19");
    const Row rows[] = {
        {"untouched", [](MigrationFixture&) {}, false, {}, true},
        {"replaced by a file",
         [&](MigrationFixture& f) {
             // An assertion inside a lambda ends the lambda, not the test. The directory has to be
             // gone before a file can take its name.
             ASSERT_TRUE(QDir(f.path(place)).removeRecursively());
             f.writeFile(place, "a file now");
         },
         true, QStringLiteral("目录迁移未能安全完成，已暂停：受管理路径不再是目录。"), true},
        {"deleted by the user",
         [&](MigrationFixture& f) { ASSERT_TRUE(QDir(f.path(place)).removeRecursively()); },
         false,
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MigrationFixture fixture;
        fixture.addManagedFolder(QStringLiteral("2024-06-19"), place);
        // Taken before the change, since the identity of a removed or replaced folder could no
        // longer be worked out for the comparison.
        const auto before = fixture.storedFolders();
        row.change(fixture);
        fixture.start();
        // Starting may set a status text of its own. Rows without a pause must leave exactly that
        // text in place.
        const QString statusBefore = fixture.state().statusMessage();
        fixture.migrate();

        EXPECT_EQ(fixture.state().isPaused(), row.paused);
        EXPECT_EQ(fixture.state().statusMessage(), row.paused ? row.message : statusBefore);
        // A folder the user deleted is dropped from the records quietly, with no pause and no
        // history, whereas one replaced by a file keeps its record.
        EXPECT_EQ(fixture.storedFolders(), row.recordKept ? before : QList<ManagedDayFolder>{});
        EXPECT_EQ(fixture.history().size(), row.paused ? 1 : 0);
        EXPECT_EQ(fixture.passCount(), 1);
    }
}

TEST(ManagedFolderMigrationTest, AStoredIdentityOfEarlierVersionsIsRewrittenOnlyForTheSameInode)
{
    struct Row
    {
        const char* name;
        // Added to the real inode: 0 describes the folder itself, 1 a different one.
        qint64 inodeOffset;
        bool paused;
    };
    const Row rows[] = {{"same inode", 0, false}, {"another inode", 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MigrationFixture fixture;
        const QString place = QStringLiteral("Day 2024-06-19");
        fixture.makeFolder(place, QStringLiteral("2024-06-19"));
        const QString current = fixture.identity(place);
        const auto parts = FileSystemIdentity::components(current);
        ASSERT_TRUE(parts);
        // The earlier format is a number, a colon and the inode, without the "v2:" prefix. With
        // inode 42 the first row stores "2049:42", which matches the folder, and the second
        // "2049:43", which does not.
        const QString legacy = QStringLiteral("2049:") + QString::number(qint64(parts->inode) + row.inodeOffset);
        fixture.record(ManagedDayFolder(QStringLiteral("2024-06-19"), place, legacy));
        fixture.start();
        fixture.migrate();

        EXPECT_EQ(fixture.state().isPaused(), row.paused);
        const auto folders = fixture.storedFolders();
        ASSERT_EQ(folders.size(), 1);
        if (row.paused) {
            EXPECT_EQ(fixture.state().statusMessage(), QStringLiteral("受管理目录的文件系统身份已变化，未执行迁移。"));
            // After a mismatch the old value stays as it was, so the folder now at that path is
            // not taken for the recorded one.
            EXPECT_EQ(folders.first().directoryIdentity, legacy);
        } else {
            // With the same inode the record is brought to the current format although the folder
            // does not move.
            EXPECT_EQ(folders.first().directoryIdentity, current);
        }
    }
}

// --- Moves -----------------------------------------------------------------------------------

TEST(ManagedFolderMigrationTest, AFolderOfTheEarlierLayoutIsAdoptedAndMovedInTheSamePass)
{
    MigrationFixture fixture;
    // The folder gets neither marker nor managed record. Its name gives month and day, 05-03, and
    // the imported operation below, dated 2024-05-10 with its destination inside the folder, is
    // the other evidence for the expected day 2024-05-03.
    fixture.makeFolder(QStringLiteral("0503"));
    fixture.writeFile(QStringLiteral("0503/report.pdf"), "report");
    // Read before the move, because the old path is gone afterwards. The final record must carry
    // the same identity, which shows that the directory itself was moved and not rebuilt from its
    // contents.
    const QString identity = fixture.identity(QStringLiteral("0503"));
    fixture.recordOperation(OperationRecord(
        QUuid::createUuid(), QStringLiteral("report.pdf"), fixture.path(QStringLiteral("report.pdf")),
        fixture.path(QStringLiteral("0503/report.pdf")), QDateTime(QDate(2024, 5, 10), QTime(9, 0)), true, std::nullopt,
        std::nullopt, HistoryOperationTrigger::legacyImport, HistoryOperationKind::fileMove));
    fixture.start();
    fixture.migrate();

    EXPECT_FALSE(fixture.state().isPaused()) << fixture.state().statusMessage().toStdString();
    const QString target = QStringLiteral("Month 2024-05/Day 2024-05-03");
    EXPECT_EQ(fixture.environment().tree().read(QStringLiteral("Downloads/") + target + QStringLiteral("/report.pdf")),
              "report");
    EXPECT_FALSE(QFileInfo::exists(fixture.path(QStringLiteral("0503"))));
    // The folder had no marker before, so adopting it has to add one for the full date.
    EXPECT_EQ(QuorvelDirectoryOwnershipMarker::dateIdentifier(fixture.path(target)), QStringLiteral("2024-05-03"));
    EXPECT_EQ(fixture.storedFolders(),
              QList<ManagedDayFolder>{ManagedDayFolder(QStringLiteral("2024-05-03"), target, identity)});
    EXPECT_EQ(fixture.state().statusMessage(), QStringLiteral("已整理 1 个项目。"));
}

TEST(ManagedFolderMigrationTest, AMarkedFolderWithoutARecordAtItsRoutedPlaceIsRegistered)
{
    MigrationFixture fixture;
    fixture.makeFolder(QStringLiteral("Day 2024-06-19"), QStringLiteral("2024-06-19"));
    fixture.makeFolder(QStringLiteral("Month 2024-05/Day 2024-05-02"), QStringLiteral("2024-05-02"));
    // Not registered: no marker, a marker of another day, a place the day does not route to.
    fixture.makeFolder(QStringLiteral("Day 2024-06-18"));
    // The name says the 17th and the marker the 16th, so the two contradict each other.
    fixture.makeFolder(QStringLiteral("Day 2024-06-17"), QStringLiteral("2024-06-16"));
    // Name and marker agree, but a day in May belongs in "Month 2024-05" and not directly in
    // Downloads.
    fixture.makeFolder(QStringLiteral("Day 2024-05-01"), QStringLiteral("2024-05-01"));
    fixture.start();
    fixture.migrate();

    EXPECT_FALSE(fixture.state().isPaused()) << fixture.state().statusMessage().toStdString();
    // The comparison depends on order: the records come back by day, although the folder of
    // 2024-06-19 was made first.
    const QList<ManagedDayFolder> expected{
        ManagedDayFolder(QStringLiteral("2024-05-02"), QStringLiteral("Month 2024-05/Day 2024-05-02"),
                         fixture.identity(QStringLiteral("Month 2024-05/Day 2024-05-02"))),
        ManagedDayFolder(QStringLiteral("2024-06-19"), QStringLiteral("Day 2024-06-19"),
                         fixture.identity(QStringLiteral("Day 2024-06-19"))),
    };
    EXPECT_EQ(fixture.storedFolders(), expected);
    // The folder in the wrong place is left where it is, not moved to its month.
    EXPECT_TRUE(QFileInfo(fixture.path(QStringLiteral("Day 2024-05-01"))).isDir());
}

// The intent is in the file before the engine moves anything; the pass's history goes in at its end,
// all records together; the batch text and the notification follow.
TEST(ManagedFolderMigrationTest, IntentsPrecedeMovesAndTheHistoryOfAPassIsWrittenTogetherAtItsEnd)
{
    MigrationFixture fixture;
    fixture.environment().settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
    fixture.addManagedFolder(QStringLiteral("2024-05-30"), QStringLiteral("Day 2024-05-30"));
    fixture.addManagedFolder(QStringLiteral("2024-06-01"), QStringLiteral("Day 2024-06-01"));
    fixture.writeFile(QStringLiteral("Day 2024-06-01/a.txt"), "new a");
    // The same day's folder at the target: merged, the clashing name made free.
    fixture.makeFolder(QStringLiteral("Month 2024-06/Day 2024-06-01"), QStringLiteral("2024-06-01"));
    fixture.writeFile(QStringLiteral("Month 2024-06/Day 2024-06-01/a.txt"), "old a");

    struct SeenAtMove
    {
        QString source;
        std::optional<QString> intent;
        // Starts at -1, so a history that could not be opened or counted is not mistaken for one
        // with no rows.
        qsizetype historyRows = -1;
    };
    // Shared ownership lets the copy of the callback inside the controller and this test use the
    // same list.
    auto seen = std::make_shared<QList<SeenAtMove>>();
    const QString metadataPath = fixture.environment().tree().path(QStringLiteral("stores/metadata.json"));
    const QString historyPath = fixture.environment().tree().path(QStringLiteral("stores/history.sqlite"));
    const QString downloads = fixture.downloads();
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The real operation is copied into the callback before the member is replaced. Calling
    // operations.moveItem from inside would lead back to this callback.
    operations.moveItem = [live = operations.moveItem, seen, metadataPath, historyPath, downloads](const QString& from,
                                                                                                   const QString& to) {
        if (PosixPath::lastComponent(from).startsWith(ArchiveEngine::newFolderPrefix))
            return live(from, to); // a new folder, marked, taking its name
        SeenAtMove entry;
        entry.source = from;
        // A second store on the same file shows what is already written at the moment of the move.
        if (auto metadata = LocalMetadataStore::open(metadataPath)) {
            for (const ManagedDayFolder& folder : metadata->loadManagedFolders()) {
                // A prefix match covers both kinds of move: the whole folder "Day 2024-05-30", and
                // "Day 2024-06-01/a.txt", a single item taken out of its folder during a merge.
                if (from.startsWith(downloads + u'/' + folder.relativePath))
                    entry.intent = folder.pendingRelativePath;
            }
        }
        if (auto history = HistoryStore::open(historyPath))
            entry.historyRows = history->count(HistoryFilter{}).value_or(-1);
        seen->append(entry);
        return live(from, to);
    };
    fixture.start(operations);
    fixture.migrate();

    EXPECT_FALSE(fixture.state().isPaused()) << fixture.state().statusMessage().toStdString();
    ASSERT_EQ(seen->size(), 2); // the whole 05-30 folder, then the one item of the merge
    // The folders are handled in order of their day, so the one of 2024-05-30 comes first.
    EXPECT_EQ(seen->at(0).intent, QStringLiteral("Month 2024-05/Day 2024-05-30"));
    EXPECT_EQ(seen->at(1).intent, QStringLiteral("Month 2024-06/Day 2024-06-01"));
    for (const SeenAtMove& entry : *seen)
        EXPECT_EQ(entry.historyRows, 0) << entry.source.toStdString();

    EXPECT_EQ(fixture.environment().tree().read(QStringLiteral("Downloads/Month 2024-06/Day 2024-06-01/a (1).txt")),
              "new a");
    EXPECT_EQ(fixture.environment().tree().read(QStringLiteral("Downloads/Month 2024-06/Day 2024-06-01/a.txt")),
              "old a");
    const auto history = fixture.history();
    // One record for each folder, not for each moved item, so the merged a.txt has none of its
    // own.
    ASSERT_EQ(history.size(), 2);
    for (const OperationRecord& record : history) {
        SCOPED_TRACE(record.fileName.toStdString());
        EXPECT_TRUE(record.succeeded);
        EXPECT_EQ(record.fileCategory, HistoryFileCategory::other);
        EXPECT_EQ(record.trigger, HistoryOperationTrigger::scheduledMigration);
        EXPECT_EQ(record.operationKind, HistoryOperationKind::managedFolderMigration);
        // Here fileName is the folder's name. For "Day 2024-05-30", mid(4, 7) skips "Day " and
        // takes "2024-05", which gives the destination "Month 2024-05/Day 2024-05-30".
        EXPECT_EQ(record.sourcePath, fixture.path(record.fileName));
        EXPECT_EQ(record.destinationPath,
                  fixture.path(QStringLiteral("Month ") + record.fileName.mid(4, 7) + u'/' + record.fileName));
    }
    EXPECT_EQ(fixture.state().recentOperations().size(), 2);
    EXPECT_EQ(fixture.state().statusMessage(), QStringLiteral("已整理 2 个项目。"));
    // Two folders moved, but one notification for the whole pass.
    EXPECT_EQ(fixture.environment().notifications->addedRequests.size(), 1);
    // Finished moves, the merge included, must clear their intent, or the next pass would try to
    // recover them.
    for (const ManagedDayFolder& folder : fixture.storedFolders())
        EXPECT_FALSE(folder.pendingRelativePath) << folder.id.toStdString();
}

TEST(ManagedFolderMigrationTest, HistoryThatCannotBeSavedPausesInsteadOfShowingTheBatchText)
{
    MigrationFixture fixture;
    fixture.environment().settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
    fixture.addManagedFolder(QStringLiteral("2024-06-01"), QStringLiteral("Day 2024-06-01"));
    QuorvelController& controller = fixture.start();
    // The store is closed after the start, through its own write queue, so the controller starts
    // normally and fails only when the pass saves its history. Waiting makes sure the closing is
    // done before the pass begins.
    auto closing = controller.context().historyStore->write([](HistoryStore& store) { store.close(); });
    closing.waitForFinished();
    fixture.migrate();

    EXPECT_TRUE(fixture.state().isPaused());
    // Just the beginning is compared, since the text goes on with the details of the error.
    EXPECT_TRUE(fixture.state().statusMessage().startsWith(QStringLiteral("无法保存迁移记录；自动整理已暂停：")))
        << fixture.state().statusMessage().toStdString();
    EXPECT_TRUE(fixture.environment().notifications->addedRequests.isEmpty());
    EXPECT_EQ(fixture.passCount(), 1); // no follow-up pass while paused
}

TEST(ManagedFolderMigrationTest, AChangedLocationStartsOneFollowUpPassWhichFindsEverythingInPlace)
{
    MigrationFixture fixture;
    fixture.addManagedFolder(QStringLiteral("2024-06-01"), QStringLiteral("Day 2024-06-01"));
    fixture.addManagedFolder(QStringLiteral("2024-06-19"), QStringLiteral("Day 2024-06-19"));
    fixture.start();
    fixture.migrate();

    EXPECT_FALSE(fixture.state().isPaused()) << fixture.state().statusMessage().toStdString();
    // The first pass moves the folder of 2024-06-01 and so starts a second one, which finds
    // nothing to move and starts no third.
    EXPECT_EQ(fixture.passCount(), 2);
    EXPECT_EQ(fixture.history().size(), 1);
    const auto folders = fixture.storedFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].relativePath, QStringLiteral("Month 2024-06/Day 2024-06-01"));
    EXPECT_EQ(folders[1].relativePath, QStringLiteral("Day 2024-06-19"));

    // Nothing changes places now: one pass, no follow-up.
    fixture.migrate();
    // The spy keeps adding up: two passes from before and one now.
    EXPECT_EQ(fixture.passCount(), 3);
    EXPECT_EQ(fixture.history().size(), 1);
}

TEST(ManagedFolderMigrationTest, APassDoesNothingWhilePausedOrWhileAnotherRuns)
{
    MigrationFixture fixture;
    fixture.addManagedFolder(QStringLiteral("2024-06-01"), QStringLiteral("Day 2024-06-01"));
    QuorvelController& controller = fixture.start();
    controller.setPaused(true);
    fixture.migrate();
    // A pass turned away by the pause does not even report that it finished.
    EXPECT_EQ(fixture.passCount(), 0);
    EXPECT_TRUE(QFileInfo(fixture.path(QStringLiteral("Day 2024-06-01"))).isDir());

    controller.setPaused(false); // resuming starts a pass of its own
    // At least one, not exactly one, because the move made by the resumed pass can bring a
    // follow-up pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.passCount() >= 1; }, 5000));
    fixture.migrate(); // started while the resumed pass may still run
    EXPECT_TRUE(QFileInfo(fixture.path(QStringLiteral("Month 2024-06/Day 2024-06-01"))).isDir());
    // A single record shows that the overlapping call did not move or log the folder a second
    // time.
    EXPECT_EQ(fixture.history().size(), 1);
}

} // namespace
} // namespace quorvel
