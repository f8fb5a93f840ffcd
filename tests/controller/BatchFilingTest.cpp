/*
 * Checks that filing many items in batches leaves exactly one history record for each moved item,
 * also after an interrupted run. Two tests drive a controller with a replaced clock: files are
 * written, the folder is authorised, organising is requested, and the pipeline is left to drain
 * before records, disk and state are compared. The third prepares an unfinished batch directly in
 * the history store, then starts a controller and scans. Intents are stored before a batch's moves
 * and are expected to be gone once the outcome is recorded.
 */
#include "ControllerTestEnvironment.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "core/ArchiveDay.h"
#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "records/HistoryStore.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runVoidTask;

// A controller over real stores whose uptime jumps `step` seconds at every reading, so quiet
// intervals pass without waiting; with a step of 0 it stands still until the test moves it.
class BatchFixture
{
public:
    // The onboarding flag is set before the controller is made. Both clocks are replaced before
    // authorize() gives the controller a folder, so its folder work does not see the real ones.
    explicit BatchFixture(qint64 step = 10)
    {
        environment.settings().setValue(QStringLiteral("Quorvel.OnboardingCompleted"), true);
        controller = environment.makeController();
        // The counter moves before it is read: with a step of 10 the first readings are 10, 20 and
        // 30 seconds. The function holds its own share of the counter, and the atomic keeps
        // readings from different threads whole.
        controller->context().uptime = [uptime = uptime, step] {
            return Uptime(std::chrono::seconds(*uptime += step));
        };
        // The file clock set back to 1970: only the uptime above makes files quiet.
        controller->context().fileSystemNow = [] { return FileTimestamp{}; };
    }

    // Answers the folder chooser with the test's downloads folder and returns true once the folder
    // work that follows has finished. The spy is set up before the choice, because a signal sent
    // during it would otherwise be missed.
    bool authorize()
    {
        environment.chooser.answer = environment.downloads();
        QSignalSpy folderWork(controller.get(), &QuorvelController::folderWorkFinished);
        if (!runVoidTask(controller->chooseDownloadsFolder()) || !controller->state().hasFolderAccess())
            return false;
        return QTest::qWaitFor([&folderWork] { return folderWork.count() > 0; });
    }

    // Waits up to a minute for the pipeline to drain. Both conditions are needed: nothing may be
    // pending while a scan is still at work, and items can be pending between scans.
    bool settle()
    {
        CandidatePipeline& pipeline = controller->pipeline();
        return QTest::qWaitFor([&] { return pipeline.pendingCount() == 0 && !pipeline.isScanInProgress(); }, 60000);
    }

    QString path(const QString& relative) const { return environment.downloads() + u'/' + relative; }
    // Goes through the router so that the tests do not repeat the folder layout. The same day is
    // passed twice, as file day and as today's day are equal here.
    QString todayFolder() const
    {
        const ArchiveDay today = ArchiveDay::fromDate(QDateTime::currentDateTime());
        return path(ArchivePathRouter().route(today, today).relativePath());
    }
    // Every record, page by page.
    QList<OperationRecord> history()
    {
        QList<OperationRecord> records;
        std::optional<HistoryCursor> cursor;
        do {
            // An empty cursor starts at the first page, and each page hands over the cursor for
            // the next until there is none. The cursor is captured by value, since the reading
            // runs as a separate task.
            auto reading = controller->context().historyStore->read(
                [cursor](HistoryStore& store) { return store.page(HistoryFilter{}, cursor, 500); });
            reading.waitForFinished();
            const auto page = reading.result();
            // A failed page discards what was read so far, so a partial history cannot pass for a
            // complete one.
            if (!page)
                return {};
            records += page->records;
            cursor = page->nextCursor;
        } while (cursor);
        return records;
    }

    // Members are destroyed in reverse order, so the controller goes before the environment that
    // holds its settings and files.
    std::shared_ptr<std::atomic<qint64>> uptime = std::make_shared<std::atomic<qint64>>(0);
    ControllerTestEnvironment environment;
    std::unique_ptr<QuorvelController> controller;
};

TEST(BatchFilingTest, ARunLongerThanOneBatchFilesEveryItemOnceWithOneRecordEach)
{
    BatchFixture fixture;
    // Two full batches and a partial one, so both the passage between batches and a short last
    // batch are covered.
    const int count = int(CandidatePipeline::batchSize) * 2 + 17;
    for (int index = 0; index < count; ++index)
        fixture.environment.tree().writeFile(QStringLiteral("Downloads/item-%1.txt").arg(index),
                                             QByteArray::number(index));
    ASSERT_TRUE(fixture.authorize());
    ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(ExistingFileOrganizationScope::topLevel)));
    ASSERT_TRUE(fixture.settle());

    const QList<OperationRecord> records = fixture.history();
    ASSERT_EQ(records.size(), count);
    QSet<QString> destinations;
    QSet<QString> sources;
    for (const OperationRecord& record : records) {
        SCOPED_TRACE(record.fileName.toStdString());
        EXPECT_TRUE(record.succeeded);
        EXPECT_EQ(record.errorMessage, std::nullopt);
        EXPECT_EQ(record.trigger, HistoryOperationTrigger::manualTopLevel);
        EXPECT_EQ(record.destinationPath, fixture.todayFolder() + u'/' + record.fileName);
        EXPECT_FALSE(QFileInfo::exists(record.sourcePath));
        destinations.insert(record.destinationPath);
        sources.insert(record.sourcePath);
    }
    // There are exactly count records, so sets of the same size mean that no source and no
    // destination appears twice.
    EXPECT_EQ(destinations.size(), count);
    EXPECT_EQ(sources.size(), count);
    // Counts the files on disk as well, independently of what the records claim.
    EXPECT_EQ(QDir(fixture.todayFolder()).entryList(QDir::Files).size(), count);
    EXPECT_EQ(fixture.controller->state().statusMessage(), QStringLiteral("已整理 %1 个项目。").arg(count));
    EXPECT_EQ(fixture.controller->state().totalOperationCount(), count);
    // Every batch's intents went with its records.
    auto& history = *fixture.controller->context().historyStore;
    auto intents = history.read([](HistoryStore& store) { return store.filingIntents(); });
    intents.waitForFinished();
    ASSERT_TRUE(intents.result().has_value());
    EXPECT_TRUE(intents.result()->isEmpty());
}

// A scan of several batches under one uptime reading reads the recent list back less often than it
// saves records; when it reports, the list and the count still show every record it saved.
TEST(BatchFilingTest, WhenALongRunEndsTheRecentListShowsItsLastRecords)
{
    // With a step of 0 the uptime stays at 0 while the folder is authorised and organising is
    // requested, so the items remain pending until the test moves the clock.
    BatchFixture fixture(/*step=*/0);
    const int count = int(CandidatePipeline::batchSize) * 2 + 5;
    for (int index = 0; index < count; ++index)
        fixture.environment.tree().writeFile(QStringLiteral("Downloads/item-%1.txt").arg(index), "x");
    ASSERT_TRUE(fixture.authorize());
    ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(ExistingFileOrganizationScope::topLevel)));
    ASSERT_EQ(fixture.controller->pipeline().pendingCount(), count) << "nothing is quiet yet";
    *fixture.uptime = 100; // every item quiet now, and the whole run at this one instant
    ASSERT_TRUE(fixture.settle());

    const ControllerState& state = fixture.controller->state();
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已整理 %1 个项目。").arg(count));
    EXPECT_EQ(state.totalOperationCount(), count);
    QSet<QUuid> saved;
    for (const OperationRecord& record : fixture.history())
        saved.insert(record.id);
    ASSERT_EQ(saved.size(), count);
    QSet<QUuid> shown;
    for (const OperationRecord& record : state.recentOperations())
        shown.insert(record.id);
    // A record listed twice would shrink the set below 100.
    EXPECT_EQ(shown.size(), 100);
    EXPECT_TRUE(saved.contains(shown));
    // The newest record of all is among those shown.
    const QList<OperationRecord> newestFirst = fixture.history();
    ASSERT_FALSE(newestFirst.isEmpty());
    // A list read back before the last batch would also hold 100 saved ids; finding the newest one
    // rules that out.
    EXPECT_TRUE(shown.contains(newestFirst.constFirst().id));
}

// What a process killed between a batch's moves and the commit of their records leaves behind: the
// batch's intents, some items already in the day folder and some still at their source.
TEST(BatchFilingTest, MovesOfABatchCutShortGetExactlyOneRecordFromTheNextRun)
{
    ControllerTestEnvironment environment;
    const QString downloads = environment.downloads();
    const ArchiveDay today = ArchiveDay::fromDate(QDateTime::currentDateTime());
    const QString dayFolder = downloads + u'/' + ArchivePathRouter().route(today, today).relativePath();
    QDir().mkpath(dayFolder);
    const QString moved = environment.tree().writeFile(QStringLiteral("Downloads/moved.pdf"), "moved");
    const QString unmoved = environment.tree().writeFile(QStringLiteral("Downloads/unmoved.pdf"), "unmoved");
    const QString vanished = environment.tree().writeFile(QStringLiteral("Downloads/vanished.pdf"), "vanished");
    // Reads the file's identity from disk, so it has to be called while the source still exists.
    // That is why the intents are built before the rename and the removal below.
    const auto intentFor = [&](const QString& source, HistoryOperationTrigger trigger) {
        const QString name = QFileInfo(source).fileName();
        return FilingIntent{QUuid::createUuid(),
                            name,
                            source,
                            FileSystemIdentity::identifier(source, false, false).value_or(QString()),
                            dayFolder,
                            HistoryFileCategory::document,
                            trigger};
    };
    // The moved item carries a different trigger from the other two, so the record's manualDeep
    // shows that it was taken from the intent and not from the scan that finds it.
    const QList<FilingIntent> intents{intentFor(moved, HistoryOperationTrigger::manualDeep),
                                      intentFor(unmoved, HistoryOperationTrigger::automaticDownload),
                                      intentFor(vanished, HistoryOperationTrigger::automaticDownload)};
    {
        // The block ends the life of these stores before the controller opens the same history.
        QuorvelControllerStores stores = environment.openStores();
        ASSERT_TRUE(stores.historyStore->recordFilingIntents(intents).has_value());
    }
    // The rename kept the inode: that is how the next run knows the item.
    const QString movedThere = dayFolder + QStringLiteral("/moved (1).pdf");
    // The new name differs from the one in the intent, as after a name clash, so a search by file
    // name alone would not find the item.
    ASSERT_TRUE(QFile::rename(moved, movedThere));
    // This item is neither at its source nor in the day folder, and it must not get a record.
    ASSERT_TRUE(QFile::remove(vanished));

    environment.settings().setValue(QStringLiteral("Quorvel.OnboardingCompleted"), true);
    std::unique_ptr<QuorvelController> controller = environment.makeController();
    environment.chooser.answer = downloads;
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    // The first scan settles the intents. The second shows that doing it again adds no further
    // record.
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan);
        ASSERT_TRUE(runVoidTask(controller->pipeline().scanAndProcessCandidates(true)));
        const QList<OperationRecord> records = test::historyOf(*controller);
        ASSERT_EQ(records.size(), 1);
        const OperationRecord& record = records.constFirst();
        // The record takes over the intent's id, and its file name is the original one although
        // the destination ends in "moved (1).pdf".
        EXPECT_EQ(record.id, intents[0].id);
        EXPECT_EQ(record.fileName, QStringLiteral("moved.pdf"));
        EXPECT_EQ(record.sourcePath, moved);
        EXPECT_EQ(record.destinationPath, movedThere);
        EXPECT_TRUE(record.succeeded);
        EXPECT_EQ(record.trigger, HistoryOperationTrigger::manualDeep);
        EXPECT_EQ(record.fileCategory, HistoryFileCategory::document);
    }
    // The item that never moved is untouched and still the user's to file.
    EXPECT_TRUE(QFileInfo::exists(unmoved));
    auto leftover = controller->context().historyStore->read([](HistoryStore& store) { return store.filingIntents(); });
    leftover.waitForFinished();
    ASSERT_TRUE(leftover.result().has_value());
    // The intents of the unmoved and the vanished item are gone too, although neither produced a
    // record.
    EXPECT_TRUE(leftover.result()->isEmpty());
}

} // namespace
} // namespace quorvel
