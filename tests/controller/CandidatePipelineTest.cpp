/*
 * Drives a controller on a temporary Downloads folder and checks when a download is filed, where
 * it goes and what history, status text and pending state remain. A fixture test sets preferences
 * and early files, calls start(), then moves the injected clocks and asks for scans by hand. The
 * usual path takes two scans: the first makes a file pending, uptime is stepped past the quiet
 * interval, and the second moves the file into its day folder and writes a record. Uptime governs
 * quiet intervals, while the wall clock governs day folders and back-off. Files written before
 * start() belong to the baseline, and later ones count as new downloads. Engine operations wrapped
 * before start() inject failures, pauses and delays from the engine's worker thread.
 */
#include "ControllerTestEnvironment.h"

#include "controller/BatchStatus.h"
#include "controller/CandidatePipeline.h"
#include "controller/CandidateWaitingReason.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerPreferences.h"
#include "controller/ControllerState.h"
#include "controller/LibraryQueries.h"
#include "core/ArchiveEngine.h"
#include "core/ArchivePathRouter.h"
#include "core/FileCandidateScanner.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/FileSystemClock.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"
#include "records/SqliteConnection.h"
#include "services/LoginItemService.h"
#include "support/ArchiveBuilder.h"
#include "support/ForeignProcessLock.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <filesystem>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <fcntl.h>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::ForeignProcessLock;
using test::runVoidTask;

// A controller authorised on a temporary Downloads folder, onboarded and running, whose wall clock
// and uptime the test sets. The debounce and retry timers are pushed out of the way so that every
// scan is one the test asked for.
class CandidatePipelineTest : public ::testing::Test
{
protected:
    // Builds and authorises the controller, so whatever it must find at birth comes first:
    // preferences, baseline files, identities and wrapped operations. It returns void because
    // ASSERT_TRUE can only be used in a function that does.
    void start(ArchiveFileOperations operations = ArchiveFileOperations::live())
    {
        // The same source goes to the engine here and to the scanner below. With it in just one of
        // them, the engine would check a file against a different identity from the one the scan
        // recorded.
        if (identities)
            operations.itemIdentity = identities;
        environment.settings().setValue(ControllerPreferences::onboardingCompletedKey, true);
        QuorvelControllerDependencies dependencies;
        dependencies.preferences = &environment.settings();
        // Captures the fixture and not a value, so a test that changes now after start() is seen
        // the next time the controller reads its clock. The uptime source further down works the
        // same way.
        dependencies.clock = [this] { return now; };
        dependencies.stores = environment.openStores();
        dependencies.folderChooser = &environment.chooser;
        dependencies.notificationCenter = environment.notifications;
        // The autostart entry is placed inside the temporary tree, which keeps the tests away from
        // the login items of the user running them.
        dependencies.loginItemService = std::make_unique<LoginItemService>(
            environment.tree().path(QStringLiteral("config/autostart/quorvel.desktop")),
            QStringLiteral("/usr/bin/quorvel"));
        dependencies.openFolder = [](const QString&) {};
        dependencies.engineOperations = std::move(operations);
        controller = std::make_unique<QuorvelController>(std::move(dependencies));
        controller->context().uptime = [this] { return uptime; };
        // The file clock set back to 1970: no file has been quiet before it is seen, so quiet
        // intervals run on the test's uptime alone.
        controller->context().fileSystemNow = [] { return FileTimestamp{}; };
        if (identities)
            controller->context().scanner = FileCandidateScanner(DownloadCandidatePolicy(), identities);
        ASSERT_TRUE(environment.authorizeWithScansLeftToTheTest(*controller));
    }

    CandidatePipeline& pipeline() { return controller->pipeline(); }
    const ControllerState& state() { return controller->state(); }

    // A scan a file monitor started on its own would take this request over without running it
    // now, so that one is let finish first.
    bool scan()
    {
        // If the running scan does not end within the default timeout of qWaitFor, the && stops
        // here: no new scan is requested and the caller's ASSERT_TRUE(scan()) fails.
        return QTest::qWaitFor([this] { return !pipeline().isScanInProgress(); }) &&
               runVoidTask(pipeline().scanAndProcessCandidates(/*discoverAutomaticFiles=*/true));
    }

    // Creates the file directly under Downloads and returns its full path. Passing {} as contents
    // gives an empty file, which the placeholder tests rely on.
    QString write(const QString& name, const QByteArray& contents = QByteArrayLiteral("data"))
    {
        return environment.tree().writeFile(QStringLiteral("Downloads/") + name, contents);
    }

    // Reads the identity of whatever is at the path now, so after a rename or replacement the same
    // path can give another answer. value() throws when there is no identity, so the file has to
    // exist.
    static QString identity(const QString& path) { return FileSystemIdentity::identifier(path, false, false).value(); }

    // Null when nothing is pending under the identity of the file now at the path. To follow a
    // file that is about to be replaced, keep its identity first and ask the pipeline with that.
    const PendingCandidate* pending(const QString& path) { return pipeline().pendingCandidate(identity(path)); }

    // A missing candidate yields a marker text in place of a null dereference, so a failed
    // comparison shows that the file was not pending at all.
    QString waitingReason(const QString& path)
    {
        const PendingCandidate* candidate = pending(path);
        return candidate ? candidate->waitingReason : QStringLiteral("(not pending)");
    }

    // The day folder of `day` as seen on the day of the injected clock.
    QString dayFolder(const ArchiveDay& day)
    {
        // The route depends on the day being filed and also on the day it is seen from, so the
        // result can change when a test moves now. Call it after the clock has been set.
        const ArchiveDay reference = ArchiveDay::fromDate(now);
        return environment.downloads() + u'/' + ArchivePathRouter().route(day, reference).relativePath();
    }
    QString todayFolder() { return dayFolder(ArchiveDay::fromDate(now)); }

    QList<OperationRecord> history() { return test::historyOf(*controller); }

    // Runs `action` on the main thread and waits for it: for engine seams, which run on the
    // engine's worker.
    void onMainThread(const std::function<void()>& action)
    {
        // The calling worker blocks until the main thread's event loop has run the action. That
        // loop must therefore be turning, as it is while a test waits in scan(), and a call from
        // the main thread itself would deadlock.
        QMetaObject::invokeMethod(controller.get(), action, Qt::BlockingQueuedConnection);
    }

    // Declared ahead of the controller and so destroyed after it, because the controller is given
    // raw pointers to the settings and the folder chooser in here.
    ControllerTestEnvironment environment;
    // Absent: the file system's identities, for the pipeline's scans and the engine's checks alike.
    FileCandidateScanner::IdentitySource identities;
    // Null until start() has run, so pipeline(), state() and history() must not be used before
    // that.
    std::unique_ptr<QuorvelController> controller;
    // The real current date, since the files carry real time stamps, but at noon, so that steps of
    // seconds or minutes do not cross midnight. The longest run of steps, in the back-off test,
    // adds up to 182 s.
    QDateTime now = QDateTime(QDate::currentDate(), QTime(12, 0));
    // Moves independently of now: stepping one leaves the other alone. A test that needs both a
    // quiet file and an expired back-off must step both.
    Uptime uptime = 1000s;
};

// --- Finality --------------------------------------------------------------------------------

TEST_F(CandidatePipelineTest, AGrowingFileIsFiledOnlyOnceItWasQuietForTwoSeconds)
{
    environment.settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
    start();
    const QString path = write(QStringLiteral("report.pdf"), "part one");
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(path));
    EXPECT_EQ(waitingReason(path), QStringLiteral("still changing"));

    // Timeline in uptime: first seen at 0 s, appended at 1.5 s, looked at again at 3.0 s and 3.6
    // s. Had the append not restarted the interval, the look at 3.0 s would already file the
    // report; instead it finds 1.5 s of quiet, and 3.6 s finds 2.1 s, which is enough.
    uptime += 1500ms;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(" and part two");
    }
    // The monitor stamps the write with the uptime of its arrival.
    const auto monitor = pending(path)->finalizationMonitor;
    // The write is reported through the event loop, so this waits for its stamp before uptime
    // moves on. A later arrival would be stamped with a later uptime, and the quiet times expected
    // below would no longer add up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->lastActivityUptime() == uptime; }));
    ASSERT_TRUE(scan());
    EXPECT_EQ(waitingReason(path), QStringLiteral("still changing"));

    uptime += 1500ms;
    ASSERT_TRUE(scan());
    EXPECT_EQ(waitingReason(path), QStringLiteral("quiet for 1.5 of 2 s"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(history().isEmpty());

    uptime += 600ms;
    ASSERT_TRUE(scan());
    const QString filed = todayFolder() + QStringLiteral("/report.pdf");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(filed));
    EXPECT_EQ(pipeline().pendingCount(), 0);
    // The filed item joins the baseline under its new path, which is what keeps it from being
    // filed a second time should the user move it back into Downloads.
    EXPECT_TRUE(pipeline().baseline().contains(*controller->context().scanner.snapshot(filed)));
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].succeeded);
    EXPECT_EQ(records[0].fileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(records[0].sourcePath, path);
    EXPECT_EQ(records[0].destinationPath, filed);
    EXPECT_EQ(records[0].trigger, HistoryOperationTrigger::automaticDownload);
    EXPECT_EQ(records[0].fileCategory, HistoryFileCategory::document);
    EXPECT_EQ(state().statusMessage(), QStringLiteral("已整理 1 个项目。")) << state().statusMessage().toStdString();
    // The notification offers to take this very batch back.
    ASSERT_EQ(environment.notifications->addedRequests.size(), 1);
    const QuorvelNotificationRequest& posted = environment.notifications->addedRequests.front();
    EXPECT_EQ(posted.content.actions.size(), 1);
    // toString() writes the batch's UUID in lower case, while the notification identifier ends in
    // upper case, hence the conversion.
    EXPECT_TRUE(posted.identifier.endsWith(pipeline().lastFiledBatch().toString(QUuid::WithoutBraces).toUpper()));
}

// A file has been quiet since the kernel last stamped a change on it: one that sat in Downloads is
// filed at the first look, one changed a moment ago waits the rest of its interval, and a clock that
// reads earlier than the change gives no credit at all.
TEST_F(CandidatePipelineTest, AFileWaitsOnlyWhatIsLeftOfItsQuietIntervalAfterItsLastChange)
{
    struct Row
    {
        const char* name;
        std::chrono::milliseconds sinceChange; // by the file clock when the file is first seen
        const char* firstReason;               // "" when filed at once
        std::chrono::milliseconds left;
    };
    // The remaining wait is 2 s less the time since the change. For 500 ms that leaves 1500 ms,
    // and 3 h leaves nothing. A clock one hour behind the change would give a negative age, which
    // counts as zero and leaves the full 2000 ms.
    const Row rows[] = {
        {"sat-there.pdf", 3h, "", 0ms},
        {"just-closed.pdf", 500ms, "quiet for 0.5 of 2 s", 1500ms},
        {"clock-set-back.pdf", -1h, "still changing", 2000ms},
    };
    start();
    if (!FileSystemClock::stampsWithThisMachinesClock(environment.downloads()))
        GTEST_SKIP() << "the temporary folder is on a file system whose times a server may stamp";
    qsizetype filedSoFar = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        const QString path = write(name);
        const auto changed = controller->context().scanner.snapshot(path)->statusChangeTimestamp;
        ASSERT_TRUE(changed);
        // Set relative to the file's own stamp, so the age is exact however long the write took.
        // The event loop does not run between the write and this line, so the first look at the
        // file already uses this row's clock.
        controller->context().fileSystemNow = [changed, since = row.sinceChange] { return *changed + since; };
        ASSERT_TRUE(scan());
        if (row.left > 0ms) {
            EXPECT_EQ(waitingReason(path), QString::fromUtf8(row.firstReason));
            // Checks both sides of the boundary: for the 500 ms row the file must still be there
            // after 1499 ms more and must be gone after 1500 ms.
            uptime += row.left - 1ms;
            ASSERT_TRUE(scan());
            EXPECT_TRUE(QFile::exists(path));
            uptime += 1ms;
            ASSERT_TRUE(scan());
        }
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QFile::exists(todayFolder() + u'/' + name));
        EXPECT_EQ(history().size(), ++filedSoFar);
    }
}

// A file another process still has in hand is left pending, with no failure record, and filed
// once it is let go.
TEST_F(CandidatePipelineTest, AFileInUseElsewhereWaitsWithoutAFailureRecord)
{
    struct Row
    {
        const char* name;
        ForeignProcessLock::Mode mode;
        const char* reason;
    };
    const Row rows[] = {
        {"locked.iso", ForeignProcessLock::Mode::exclusive, "locked by another process"},
        {"shared.iso", ForeignProcessLock::Mode::shared, "locked by another process"},
        {"open.iso", ForeignProcessLock::Mode::openOnly, "open by another process"},
    };
    start();
    qsizetype filedSoFar = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = write(QString::fromUtf8(row.name));
        // Makes the file pending before anyone holds it, so the scan under the lock judges a
        // candidate that is already known.
        ASSERT_TRUE(scan());
        {
            const ForeignProcessLock holder(path, row.mode);
            ASSERT_TRUE(holder.isHeld());
            // Longer than the 2 s interval, so a file that stays is staying because of its holder
            // and not because it is too young.
            uptime += 3s;
            ASSERT_TRUE(scan());
            // The row that depends on write leases comes last, so leaving the test here happens
            // after both lock modes have been checked.
            if (row.mode == ForeignProcessLock::Mode::openOnly && !pipeline().canTellOpenFiles())
                GTEST_SKIP() << "this system refuses write leases, so open files cannot be told";
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_EQ(waitingReason(path), QString::fromUtf8(row.reason));
            const PendingItemReport report{path, CandidateOrigin::runtimeDownload, QString::fromUtf8(row.reason)};
            EXPECT_TRUE(pipeline().pendingItemReports().contains(report));
            EXPECT_EQ(history().size(), filedSoFar);
        }
        // By now the holder has gone out of scope and let go of the file. The step also covers a
        // full quiet interval, in case letting go counted as activity.
        uptime += 3s;
        ASSERT_TRUE(scan());
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QFile::exists(todayFolder() + u'/' + QString::fromUtf8(row.name)));
        EXPECT_EQ(history().size(), ++filedSoFar);
    }
}

// --- Automatic starts ----------------------------------------------------------------------------

// Nothing but the monitor's events and the retry tick drive this one. Real time is unavoidable for
// the timers; they are shortened to milliseconds.
TEST_F(CandidatePipelineTest, TheRetryTickComesEarlyWhenAQuietIntervalEndsBeforeIt)
{
    start();
    // The first value is the debounce, set to an hour so that file events start no scan during the
    // test. The second is the ordinary retry tick of 1 s that the remaining times below are
    // measured against.
    pipeline().setTiming({1h, 1s});
    const QString path = write(QStringLiteral("movie.mkv"));
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(path));

    // Quiet for 1.7 of 2 s: the next look comes when the 2 s are over, not a whole tick later.
    uptime += 1700ms;
    ASSERT_TRUE(scan());
    EXPECT_EQ(waitingReason(path), QStringLiteral("quiet for 1.7 of 2 s"));
    ASSERT_TRUE(pipeline().isRetryScheduled());
    // After 1.7 s of quiet, 300 ms are missing. The upper bound allows a little for timer
    // rounding, and the lower one allows for real time that passed since the timer was set.
    EXPECT_LE(pipeline().retryRemaining(), 320ms);
    EXPECT_GT(pipeline().retryRemaining(), 100ms);

    // Already quiet but held by another process: no reason to look sooner than the tick.
    const test::ForeignProcessLock lock(path, test::ForeignProcessLock::Mode::exclusive);
    ASSERT_TRUE(lock.isHeld());
    // Brings the quiet time to 2.7 s, so the interval is over and the foreign lock is the one
    // thing left to wait for.
    uptime += 1s;
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(path));
    // Close to the whole 1 s tick: the shortened delay applies while a quiet interval is running
    // out, not to a file that is held.
    EXPECT_GT(pipeline().retryRemaining(), 900ms);
}

TEST_F(CandidatePipelineTest, ARootEventAndTheRetryTickFileANewDownloadWithoutBeingAsked)
{
    start();
    // Replaces the long timers, so that an event and then a tick lead to scans within
    // milliseconds. This test never calls scan().
    pipeline().setTiming({20ms, 20ms});
    ASSERT_TRUE(pipeline().isRootMonitorRunning()) << state().statusMessage().toStdString();
    EXPECT_FALSE(pipeline().isRetryScheduled());

    const QString path = write(QStringLiteral("song.mp3"));
    // Waiting turns the event loop, which lets the monitor's event arrive and start the scan that
    // makes the file pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending(path) != nullptr; }));
    EXPECT_TRUE(pipeline().isRetryScheduled());
    EXPECT_TRUE(QFile::exists(path));

    // The ticks run on real time but the quiet interval runs on the injected uptime, so without
    // this step the file would stay pending however often the tick came.
    uptime += 3s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(todayFolder() + QStringLiteral("/song.mp3")); }));
    EXPECT_FALSE(QFile::exists(path));
    // The file shows up in the day folder while the scan is still working. The pending count and
    // the retry timer are settled when the scan ends, so checking them earlier would be a race.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pipeline().isScanInProgress(); }));
    EXPECT_EQ(pipeline().pendingCount(), 0);
    EXPECT_FALSE(pipeline().isRetryScheduled());
}

TEST_F(CandidatePipelineTest, PausingStopsTheRootMonitorAndDropsOnlyAutomaticCandidates)
{
    start();
    const QString automatic = write(QStringLiteral("a.pdf"));
    const QString manual = write(QStringLiteral("b.pdf"));
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(automatic));
    // The scan has taken in both files as automatic downloads. This one is removed first, so that
    // the same identity can be entered again as a manual candidate.
    pipeline().removePendingCandidate(identity(manual));
    ASSERT_TRUE(pipeline().enqueuePendingCandidate(*controller->context().scanner.snapshot(manual),
                                                   CandidateOrigin::manualExistingFile,
                                                   ExistingFileOrganizationScope::topLevel, std::nullopt));

    controller->togglePaused();
    EXPECT_FALSE(pipeline().isRootMonitorRunning());
    EXPECT_FALSE(pending(automatic));
    ASSERT_TRUE(pending(manual));

    // The manual candidate is still filed while paused, under the day of its own dates.
    uptime += 3s;
    // Discovery is switched off, so this scan handles what is already pending. The paused
    // automatic file was dropped from that list and therefore stays in Downloads, leaving a single
    // record.
    ASSERT_TRUE(runVoidTask(pipeline().scanAndProcessCandidates(/*discoverAutomaticFiles=*/false)));
    EXPECT_FALSE(QFile::exists(manual));
    EXPECT_TRUE(QFile::exists(automatic));
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].trigger, HistoryOperationTrigger::manualTopLevel);
}

// --- Discovery and the baseline ----------------------------------------------------------------

TEST_F(CandidatePipelineTest, APartialDownloadIsFiledUnderTodayOnceItHasItsFinalName)
{
    start();
    const QString partial = write(QStringLiteral("movie.mkv.crdownload"));
    ASSERT_TRUE(scan());
    // The partial name keeps the file out of the pending list altogether; it is not merely waiting
    // there for quiet.
    EXPECT_EQ(pipeline().pendingCount(), 0);

    const QString final = environment.downloads() + QStringLiteral("/movie.mkv");
    // A rename keeps the file's identity. The download still counts as new because its partial
    // file arrived after start() and was never in the baseline.
    ASSERT_TRUE(QFile::rename(partial, final));
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(final));
    uptime += 3s;
    ASSERT_TRUE(scan());
    EXPECT_FALSE(QFile::exists(final));
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/movie.mkv")));
}

TEST_F(CandidatePipelineTest, ItemsPresentAtTheBaselineAreNeverFiledAutomatically)
{
    // Both files exist before start() and so enter the baseline. The partial one is included to
    // show that its identity stays known after it gets its final name.
    const QString old = write(QStringLiteral("old.pdf"));
    const QString partial = write(QStringLiteral("early.zip.crdownload"));
    start();
    const QString early = environment.downloads() + QStringLiteral("/early.zip");
    ASSERT_TRUE(QFile::rename(partial, early));

    // A file filed now and then moved back by the user keeps its identity, so it stays too.
    const QString fresh = write(QStringLiteral("fresh.txt"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());
    ASSERT_TRUE(QFile::rename(todayFolder() + QStringLiteral("/fresh.txt"), fresh));

    // Filing takes two scans, one to make a file pending and a later one to move it. A single look
    // could not tell a file that is ignored from one that has just been queued.
    for (int look = 0; look < 2; ++look) {
        uptime += 3s;
        ASSERT_TRUE(scan());
    }
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(early));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(pipeline().pendingCount(), 0);
    // The one record is from the first filing of fresh.txt; moving it back adds none.
    EXPECT_EQ(history().size(), 1);
}

TEST_F(CandidatePipelineTest, DelayedModeFilesTodaysDownloadsJustAfterMidnightUnderTheirDay)
{
    environment.settings().setValue(ControllerPreferences::delayedOrganizationEnabledKey, true);
    now = QDateTime(QDate::currentDate(), QTime(23, 59));
    start();
    const QString path = write(QStringLiteral("late.pdf"));
    // Taken from the real clock, because that is what stamps the file, whereas now is set by the
    // test. The file is expected under this day even after the injected clock has moved on to the
    // next.
    const ArchiveDay arrival = ArchiveDay::fromDate(QDateTime::currentDateTime());
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());
    // At 23:59 the day is not over, so even a file that has been quiet for 3 s is left alone and
    // is not queued either.
    EXPECT_EQ(pipeline().pendingCount(), 0);
    EXPECT_TRUE(QFile::exists(path));

    // Thirty seconds past midnight the previous day's downloads become due. Processing them makes
    // the file pending; the move still needs its quiet interval and one more scan.
    now = QDateTime(QDate::currentDate().addDays(1), QTime(0, 0, 30));
    ASSERT_TRUE(runVoidTask(pipeline().processDelayedDownloadsIfNeeded()));
    ASSERT_TRUE(pending(path));
    uptime += 3s;
    ASSERT_TRUE(scan());
    EXPECT_FALSE(QFile::exists(path));
    // The folder name is worked out here, seen from the new day as the pipeline sees it. Computed
    // before midnight, it could differ.
    EXPECT_TRUE(QFile::exists(dayFolder(arrival) + QStringLiteral("/late.pdf")));
}

// --- Browser placeholders ------------------------------------------------------------------------

// A browser's download as seen in the folder: a randomly named partial file first, then an empty
// placeholder under the final name, the data growing in a partial file named after it, and at the
// end that file renamed over the placeholder. The parameter: the growing partial file's name.
class BrowserPlaceholderTest : public CandidatePipelineTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BrowserPlaceholderTest, TheDownloadReplacingItsPlaceholderIsFiledOnceUnderItsName)
{
    start();
    const QString downloads = environment.downloads();
    // t = 0: a random name is tried, then used for the partial file.
    QFile::remove(write(QStringLiteral("RsFQIhvY.bin"), {}));
    // Empty at first and carrying a partial name, this is the same file that is later renamed,
    // filled and moved over the placeholder.
    const QString random = write(QStringLiteral("RsFQIhvY.bin.part"), {});
    ASSERT_TRUE(scan());
    // t = 0.1 s: the placeholder.
    uptime += 100ms;
    const QString placeholder = write(QStringLiteral("ff.bin"), {});
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(placeholder));
    // Kept because the path will later belong to a different file, and the old candidate can then
    // be looked up by identity alone.
    const QString placeholderIdentity = identity(placeholder);
    // t = 0.2 s: the partial file takes its name after the placeholder and grows for 4 s.
    uptime += 100ms;
    const QString partial = downloads + u'/' + QString::fromUtf8(GetParam());
    ASSERT_TRUE(QFile::rename(random, partial));
    QByteArray data;
    for (int second = 0; second < 4; ++second) {
        // A different letter for each second, so the final comparison notices a lost, repeated or
        // reordered chunk. The full download is 4 times 64 KiB, or 262144 bytes.
        const QByteArray chunk(64 * 1024, char('a' + second));
        data += chunk;
        QFile file(partial);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(chunk), chunk.size());
        file.close();
        // The loop ends more than two quiet intervals after the placeholder was first seen, so
        // nothing but the partial neighbour can be holding it back.
        uptime += 1s;
        ASSERT_TRUE(scan());
    }
    // Quiet and empty for almost 4 s, yet not filed.
    EXPECT_TRUE(QFile::exists(placeholder));
    EXPECT_EQ(waitingReason(placeholder), QStringLiteral("waiting for the browser's download to finish"));
    const PendingItemReport report{placeholder, CandidateOrigin::runtimeDownload,
                                   QStringLiteral("waiting for the browser's download to finish")};
    EXPECT_TRUE(pipeline().pendingItemReports().contains(report));
    EXPECT_TRUE(history().isEmpty());

    // The finished download replaces the placeholder.
    std::error_code renameError;
    // QFile::rename refuses to overwrite an existing file. The standard library's rename replaces
    // it in one step, which is how the finished download takes the placeholder's name.
    std::filesystem::rename(partial.toStdString(), placeholder.toStdString(), renameError);
    ASSERT_FALSE(renameError) << renameError.message();
    ASSERT_TRUE(scan());
    // The path is the same but the file is another one: the placeholder's candidate has to go, and
    // the finished file is queued under the identity it brought along from the partial file.
    EXPECT_FALSE(pipeline().pendingCandidate(placeholderIdentity));
    ASSERT_TRUE(pending(placeholder));
    uptime += 3s;
    ASSERT_TRUE(scan());

    const QString filed = todayFolder() + QStringLiteral("/ff.bin");
    QFile result(filed);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), data);
    // Exactly one file may be here. A placeholder filed earlier would have been a second one or
    // would have pushed the real download to another name.
    EXPECT_EQ(QDir(todayFolder()).entryList(QDir::Files), QStringList{QStringLiteral("ff.bin")});
    EXPECT_FALSE(QFile::exists(placeholder));
    EXPECT_EQ(pipeline().pendingCount(), 0);
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].succeeded);
    EXPECT_EQ(records[0].destinationPath, filed);
}

INSTANTIATE_TEST_SUITE_P(PartialNames, BrowserPlaceholderTest,
                         ::testing::Values("ff.jihR-NxY.bin.part", "ff.bin.part"));

TEST_F(CandidatePipelineTest, AnEmptyDownloadWithoutAPartialNeighbourIsFiled)
{
    start();
    // This neighbour has a partial name, but one that belongs to other.bin. It must not hold back
    // empty.bin, and it is not filed itself, which leaves one record.
    write(QStringLiteral("other.bin.part"), "data");
    const QString path = write(QStringLiteral("empty.bin"), {});
    ASSERT_TRUE(scan());
    ASSERT_TRUE(pending(path));
    uptime += 3s;
    ASSERT_TRUE(scan());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/empty.bin")));
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].succeeded);
}

// --- Reused inodes ---------------------------------------------------------------------------------

// How the pipeline knew the earlier file whose identity a new download is given.
enum class EarlierFile { inBaseline, filed, pendingManually };

class ReusedIdentityTest : public CandidatePipelineTest, public ::testing::WithParamInterface<EarlierFile>
{
protected:
    // Identity texts by path; every other path keeps its own.
    QHash<QString, QString> sharedIdentities;
};

TEST_P(ReusedIdentityTest, ANewDownloadGivenAnEarlierFilesIdentityIsFiledAsNew)
{
    // Has to be set before start(), which hands it to the engine and the scanner. The table is
    // read at each call, so an entry added later in the test takes effect at once.
    identities = [this](const QString& path) {
        const auto shared = sharedIdentities.constFind(path);
        return shared != sharedIdentities.constEnd() ? std::optional(*shared)
                                                     : FileSystemIdentity::identifier(path, false, false);
    };
    const EarlierFile earlier = GetParam();
    QString earlierPath = environment.downloads() + QStringLiteral("/earlier.pdf");
    // Written ahead of start() for the baseline case alone; the other two cases create the file
    // afterwards so that it is not in the baseline.
    if (earlier == EarlierFile::inBaseline)
        write(QStringLiteral("earlier.pdf"));
    start();
    switch (earlier) {
    case EarlierFile::inBaseline:
        break;
    case EarlierFile::filed:
        write(QStringLiteral("earlier.pdf"));
        ASSERT_TRUE(scan());
        uptime += 3s;
        ASSERT_TRUE(scan());
        earlierPath = todayFolder() + QStringLiteral("/earlier.pdf");
        ASSERT_TRUE(QFile::exists(earlierPath));
        break;
    // Entered by hand without a scan first, so the identity is known to the pipeline purely as a
    // manual candidate when the new download takes it over.
    case EarlierFile::pendingManually:
        write(QStringLiteral("earlier.pdf"));
        ASSERT_TRUE(pipeline().enqueuePendingCandidate(*controller->context().scanner.snapshot(earlierPath),
                                                       CandidateOrigin::manualExistingFile,
                                                       ExistingFileOrganizationScope::topLevel, std::nullopt));
        break;
    }
    // Taken while the earlier file still exists, since its identity and incarnation are needed
    // after it has been deleted.
    const auto earlierFile = controller->context().scanner.snapshot(earlierPath);
    ASSERT_TRUE(earlierFile);
    const qsizetype recordsBefore = history().size();

    // File times are coarse: a moment later, the new file's birth time differs. Events wait meanwhile,
    // so the first scan after the deletion already sees the new file.
    ASSERT_TRUE(QFile::remove(earlierPath));
    // A plain sleep, unlike QTest::qWait, does not turn the event loop, so the monitor's events
    // for the deletion are not delivered in between.
    QThread::msleep(20);
    const QString path = write(QStringLiteral("new.pdf"));
    // Added before the first scan after the deletion, so the pipeline never sees the new file
    // under its own identity.
    sharedIdentities.insert(path, earlierFile->identity);
    const auto newFile = controller->context().scanner.snapshot(path);
    ASSERT_TRUE(newFile);
    ASSERT_EQ(newFile->identity, earlierFile->identity);
    // The whole case rests on this difference: with equal identities, the incarnation is what
    // tells the new file from the earlier one. Were both equal, the checks below would prove
    // nothing.
    ASSERT_NE(newFile->incarnation, earlierFile->incarnation);

    ASSERT_TRUE(scan());
    const PendingCandidate* candidate = pipeline().pendingCandidate(newFile->identity);
    ASSERT_TRUE(candidate);
    // The entry under the shared identity must now describe the new file. In the manual case this
    // means that both the old path and the old origin have been replaced and not carried over.
    EXPECT_EQ(candidate->snapshot.url, path);
    EXPECT_EQ(candidate->origin, CandidateOrigin::runtimeDownload);
    uptime += 3s;
    ASSERT_TRUE(scan());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/new.pdf")));
    const QList<OperationRecord> records = history();
    // The count before is 1 when the earlier file was filed and 0 in the other two cases, so the
    // check is for one additional record.
    ASSERT_EQ(records.size(), recordsBefore + 1);
    // The wall clock does not move in this test, so records can carry the same time and their
    // order says nothing. The name identifies the right one.
    const auto record = std::ranges::find(records, QStringLiteral("new.pdf"), &OperationRecord::fileName);
    ASSERT_NE(record, records.end());
    EXPECT_TRUE(record->succeeded);
    EXPECT_EQ(record->trigger, HistoryOperationTrigger::automaticDownload);
}

INSTANTIATE_TEST_SUITE_P(EarlierFiles, ReusedIdentityTest,
                         ::testing::Values(EarlierFile::inBaseline, EarlierFile::filed, EarlierFile::pendingManually),
                         [](const ::testing::TestParamInfo<EarlierFile>& info) {
                             // These texts become part of the test names, which GoogleTest
                             // requires to be unique and made of letters, digits and underscores.
                             switch (info.param) {
                             case EarlierFile::inBaseline:
                                 return "inBaseline";
                             case EarlierFile::filed:
                                 return "filed";
                             case EarlierFile::pendingManually:
                                 return "pendingManually";
                             }
                             return "unknown";
                         });

// The same on the real file system, which hands freed inodes to the next new files: ten files of
// the baseline are deleted, ten new downloads arrive, and every one of them is filed.
TEST_F(CandidatePipelineTest, NewDownloadsOnTheInodesOfDeletedBaselineFilesAreFiled)
{
    constexpr int count = 10;
    QStringList old;
    for (int index = 0; index < count; ++index)
        old.append(write(QStringLiteral("old-%1.pdf").arg(index)));
    start();
    QSet<QString> freed;
    for (const QString& path : std::as_const(old)) {
        // The identity must be read before the file is removed, as it is taken from the file
        // itself.
        freed.insert(identity(path));
        ASSERT_TRUE(QFile::remove(path));
    }
    // File times are coarse: a moment later, the new files' birth times differ.
    QTest::qWait(20);
    QStringList names;
    int reused = 0;
    for (int index = 0; index < count; ++index) {
        names.append(QStringLiteral("new-%1.pdf").arg(index));
        // Counts how many new files got a freed inode. How many do is up to the file system; one
        // is enough for the test to mean something.
        reused += freed.contains(identity(write(names.last()))) ? 1 : 0;
    }
    if (reused == 0)
        GTEST_SKIP() << "the file system handed none of the freed inodes to the new files";

    ASSERT_TRUE(scan());
    EXPECT_EQ(pipeline().pendingCount(), count);
    uptime += 3s;
    ASSERT_TRUE(scan());
    // entryList() sorts by name, which matches the order of creation while the index has one
    // digit. With more than ten files, new-10 would sort before new-2 and the lists would differ.
    EXPECT_EQ(QDir(todayFolder()).entryList(QDir::Files), names) << reused << " inodes reused";
    EXPECT_EQ(history().size(), count);
}

// --- Failures ----------------------------------------------------------------------------------

TEST_F(CandidatePipelineTest, FailedAttemptsBackOffTwoFourEightUpToSixtySeconds)
{
    // A file where the day folder belongs: every preparation fails.
    const QString blocker = environment.tree().writeFile(
        QStringLiteral("Downloads/") +
        ArchivePathRouter().route(ArchiveDay::fromDate(now), ArchiveDay::fromDate(now)).pathComponents.first());
    // The blocker is already in place, so it becomes part of the baseline and is not treated as a
    // download itself. It occupies the first component of the route, so no day folder can be made
    // beneath it.
    start();
    const QString path = write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;

    // Each failure doubles the wait until the cap: after 32 s the next would be 64 s, which is cut
    // to 60 s and stays there.
    const int expectedWaits[] = {2, 4, 8, 16, 32, 60, 60};
    int failures = 0;
    for (const int wait : expectedWaits) {
        SCOPED_TRACE(wait);
        ASSERT_TRUE(scan());
        ++failures;
        const PendingCandidate* candidate = pending(path);
        ASSERT_TRUE(candidate);
        EXPECT_EQ(candidate->failureCount, failures);
        // Back-off is measured on the wall clock, so the loop moves now and leaves uptime alone.
        // The first failure at 0 s sets the next attempt to 2 s; a scan at 1 s does nothing, and
        // the one at 2 s fails again and sets 6 s.
        EXPECT_EQ(now.secsTo(candidate->nextMoveAttempt), wait);
        EXPECT_EQ(candidate->waitingReason, CandidateWaitingReason::backingOffUntil(candidate->nextMoveAttempt));
        // Not before its time.
        now = now.addSecs(wait - 1);
        ASSERT_TRUE(scan());
        EXPECT_EQ(pending(path)->failureCount, failures);
        now = now.addSecs(1);
    }
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    const QList<OperationRecord> records = history();
    // Seven attempts give seven records. The scans made one second too early add none, because no
    // attempt takes place in them.
    EXPECT_EQ(records.size(), failures);
    for (const OperationRecord& record : records) {
        EXPECT_FALSE(record.succeeded);
        EXPECT_TRUE(record.errorMessage && !record.errorMessage->isEmpty());
    }
    // The text speaks of the last batch, which held one item, and does not add up the seven
    // failures.
    EXPECT_EQ(state().statusMessage(), QStringLiteral("1 个项目整理失败，原项目已保留。"));
}

// The parameter: whether the move itself succeeds.
class PausingDuringAMoveTest : public CandidatePipelineTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PausingDuringAMoveTest, TheMoveFinishesAndIsRecordedWithoutBackOff)
{
    const bool moveSucceeds = GetParam();
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The capture copies the real operation before the lambda takes its place, so live still
    // performs the actual rename and does not call back into this lambda.
    operations.moveItem = [this, live = operations.moveItem,
                           moveSucceeds](const QString& from, const QString& to) -> std::expected<void, QString> {
        // New day folders are renamed into place too; only the download's own move is the one here.
        if (!from.endsWith(QStringLiteral("/a.pdf")))
            return live(from, to);
        // Runs on the worker and returns once the pause has been set, so the pause is certain to
        // fall between the start of the move and its outcome.
        onMainThread([this] { controller->setPaused(true); });
        if (!moveSucceeds)
            return std::unexpected(QStringLiteral("No room."));
        return live(from, to);
    };
    start(std::move(operations));
    write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());

    EXPECT_TRUE(state().isPaused());
    EXPECT_EQ(QFile::exists(todayFolder() + QStringLiteral("/a.pdf")), moveSucceeds);
    const QList<OperationRecord> records = history();
    // The outcome is recorded in both cases: pausing neither cancels a move under way nor hides
    // its result.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].succeeded, moveSucceeds);
    // A failure under a pause is not stored back with a back-off.
    EXPECT_EQ(pipeline().pendingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(MoveOutcome, PausingDuringAMoveTest, ::testing::Bool());

TEST_F(CandidatePipelineTest, AnAttemptAbandonedForAConfigurationChangeRemovesTheFolderItCreated)
{
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    // The invalidation comes first and the folder is made afterwards, so the attempt has already
    // lost its validity when creation succeeds. That is the state in which an empty folder could
    // be left behind.
    operations.createDirectory = [this, live = operations.createDirectory](const QString& root,
                                                                           const QString& relativePath) {
        onMainThread([this] { controller->context().invalidateAutomaticWork(); });
        return live(root, relativePath);
    };
    start(std::move(operations));
    const QString path = write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());

    EXPECT_FALSE(QFileInfo::exists(todayFolder()));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(history().isEmpty());
    ASSERT_TRUE(pending(path));
    // Giving up because the configuration changed is not a failure: the file stays pending with no
    // back-off and no history record, ready for the next scan.
    EXPECT_EQ(pending(path)->failureCount, 0);
}

// --- Today's folder ------------------------------------------------------------------------------

// The parameter: what became of today's folder after a first filing.
enum class DayFolderChange { removed, replacedUnmarked, removedWithIntent };

class ChangedDayFolderTest : public CandidatePipelineTest, public ::testing::WithParamInterface<DayFolderChange>
{
protected:
    QList<ManagedDayFolder> managedFolders() { return test::managedFoldersOf(*controller); }

    bool saveManagedFolder(const ManagedDayFolder& folder) { return test::saveManagedFolder(*controller, folder); }
};

// A record whose folder is gone gives way as a migration pass would drop it, and the download goes
// into a newly made folder; a saved migration intent still refuses, and a folder made for the
// attempt is removed again.
TEST_P(ChangedDayFolderTest, TheNextDownloadIsFiledUnlessAMigrationIntentIsSaved)
{
    const DayFolderChange change = GetParam();
    // The form in which the ownership marker stores its date, for comparison with the newly made
    // folder further down.
    const QString today = ArchiveDay::fromDate(now).encoded();
    start();
    write(QStringLiteral("first.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());
    ASSERT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/first.pdf")));
    // The first filing made the folder and saved one record for it. That record becomes stale as
    // soon as the folder is moved away below.
    ASSERT_EQ(managedFolders().size(), 1);

    // Moved out of Downloads rather than deleted, so its inode cannot be handed on.
    ASSERT_TRUE(QDir().rename(todayFolder(), environment.tree().path(QStringLiteral("moved-away"))));
    if (change == DayFolderChange::replacedUnmarked) {
        // A plain folder at the expected path, without the ownership marker, as a user might
        // create it.
        ASSERT_TRUE(QDir().mkdir(todayFolder()));
    }
    if (change == DayFolderChange::removedWithIntent) {
        // Starts from the stored record and adds a pending destination, so it looks like a
        // migration that was planned and not completed. This is what must keep the record from
        // being replaced.
        ManagedDayFolder withIntent = managedFolders().constFirst();
        withIntent.pendingRelativePath = QStringLiteral("Month 2000-01/Day 2000-01-01");
        withIntent.pendingDestinationExpectedAbsent = true;
        ASSERT_TRUE(saveManagedFolder(withIntent));
    }
    const QString path = write(QStringLiteral("second.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());

    // Both records carry the same fixed time: the second filing is found by its name.
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 2);
    const auto second = std::ranges::find(records, QStringLiteral("second.pdf"), &OperationRecord::fileName);
    ASSERT_NE(second, records.end());
    const OperationRecord& record = *second;
    const QList<ManagedDayFolder> folders = managedFolders();
    switch (change) {
    case DayFolderChange::removed:
        EXPECT_TRUE(record.succeeded);
        EXPECT_EQ(record.errorMessage, std::nullopt);
        EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/second.pdf")));
        EXPECT_EQ(QuorvelDirectoryOwnershipMarker::dateIdentifier(todayFolder()), today);
        ASSERT_EQ(folders.size(), 1);
        // The record now carries the identity of the folder made for the second download, not that
        // of the folder moved away.
        EXPECT_EQ(folders[0].directoryIdentity, FileSystemIdentity::identifier(todayFolder(), true, false));
        EXPECT_EQ(pipeline().pendingCount(), 0);
        break;
    case DayFolderChange::replacedUnmarked:
        EXPECT_TRUE(record.succeeded);
        EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/second.pdf")));
        EXPECT_EQ(QuorvelDirectoryOwnershipMarker::dateIdentifier(todayFolder()), std::nullopt)
            << "the user's folder is used, never claimed";
        EXPECT_TRUE(folders.isEmpty()) << "the stale record is dropped";
        break;
    case DayFolderChange::removedWithIntent:
        EXPECT_FALSE(record.succeeded);
        EXPECT_EQ(record.errorMessage, QStringLiteral("同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。"));
        // A failed attempt still records where the file was meant to go, although it stayed in
        // Downloads.
        EXPECT_EQ(record.destinationPath, todayFolder() + QStringLiteral("/second.pdf"));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFileInfo::exists(todayFolder())) << "the folder made for the attempt is removed again";
        ASSERT_EQ(folders.size(), 1);
        EXPECT_TRUE(folders[0].pendingRelativePath);
        ASSERT_TRUE(pending(path));
        // Unlike an attempt abandoned for a configuration change, this refusal counts as a
        // failure, and the candidate is kept for another try.
        EXPECT_EQ(pending(path)->failureCount, 1);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Change, ChangedDayFolderTest,
                         ::testing::Values(DayFolderChange::removed, DayFolderChange::replacedUnmarked,
                                           DayFolderChange::removedWithIntent),
                         [](const ::testing::TestParamInfo<DayFolderChange>& info) {
                             switch (info.param) {
                             case DayFolderChange::removed:
                                 return "removed";
                             case DayFolderChange::replacedUnmarked:
                                 return "replacedUnmarked";
                             case DayFolderChange::removedWithIntent:
                                 return "removedWithIntent";
                             }
                             return "unknown";
                         });

// A writer that opens the file after it was found unused, just before its move, keeps it where it
// is; the attempt is recorded as busy and the file is filed once the writer let go.
TEST_F(CandidatePipelineTest, AFileOpenedForWritingJustBeforeItsMoveStaysAndIsTriedAgain)
{
    // Both are shared between the test and the operation handed to the engine, whose copy lives on
    // with the controller. The flag is atomic because the operation runs on the engine's worker.
    auto writer = std::make_shared<UniqueFd>();
    auto opened = std::make_shared<std::atomic<bool>>(false);
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.lockFile = [writer, opened, live = operations.lockFile](const QString& path) {
        auto lock = live(path);
        // exchange() returns the old value, so the file is opened during the first call alone. A
        // later attempt must not bring the writer back after the test has closed it. Nothing is
        // written through the descriptor, so the contents stay as they were.
        if (!opened->exchange(true))
            writer->reset(::open(PosixPath::encode(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
        return lock;
    };
    start(std::move(operations));
    const QString path = write(QStringLiteral("a.iso"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());
    if (!pipeline().canTellOpenFiles())
        GTEST_SKIP() << "this system refuses write leases, so open files cannot be told";

    // Confirms that the seam was reached and the open succeeded; otherwise the refusal checked
    // below would have another cause.
    ASSERT_TRUE(*writer);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(todayFolder() + QStringLiteral("/a.iso")));
    QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_FALSE(records[0].succeeded);
    EXPECT_EQ(records[0].errorMessage, QStringLiteral("文件仍被其他进程占用：a.iso"));
    ASSERT_TRUE(pending(path));
    EXPECT_EQ(pending(path)->failureCount, 1);

    writer->reset();
    uptime += 3s;
    // Both clocks have to move. Uptime covers the quiet interval, and these 3 s pass the 2 s
    // back-off left by the first failure.
    now = now.addSecs(3);
    ASSERT_TRUE(scan());
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/a.iso")));
    records = history();
    ASSERT_EQ(records.size(), 2);
    // Newest first: the successful second attempt was made 3 s later on the wall clock and so
    // comes before the failed one.
    EXPECT_TRUE(records[0].succeeded);
}

TEST_F(CandidatePipelineTest, AHistoryRecordThatCannotBeSavedPausesWithoutBatchTextOrNotification)
{
    environment.settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
    start();
    // A second connection to the controller's own database file, opened after start() so that the
    // table already exists when the trigger is created.
    auto connection = SqliteConnection::open(environment.tree().path(QStringLiteral("stores/history.sqlite")));
    ASSERT_TRUE(connection);
    // Refuses each insert into this one table while the rest of the store keeps working. The
    // filing intents can therefore still be saved, and the failure appears after the files have
    // moved.
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON history_records "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    write(QStringLiteral("a.pdf"));
    write(QStringLiteral("b.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());

    EXPECT_TRUE(state().isPaused());
    // Besides being paused, the controller must refuse to resume while its records cannot be
    // saved.
    EXPECT_TRUE(controller->isResumeBlocked());
    EXPECT_TRUE(state().statusMessage().startsWith(QStringLiteral("无法保存整理记录，自动整理已暂停：")))
        << state().statusMessage().toStdString();
    EXPECT_TRUE(environment.notifications->addedRequests.isEmpty());
    // The batch was moved before its records failed, and processing stopped there; the intents
    // written before the moves stay, so a later run can still record both.
    const int filed = QDir(todayFolder()).entryList(QDir::Files).size();
    EXPECT_EQ(filed, 2);
    // The read runs asynchronously and returns a future, so its result is awaited before it is
    // inspected.
    auto intents = controller->context().historyStore->read([](HistoryStore& store) { return store.filingIntents(); });
    intents.waitForFinished();
    ASSERT_TRUE(intents.result().has_value());
    EXPECT_EQ(intents.result()->size(), 2);
}

// --- Batch texts -------------------------------------------------------------------------------

TEST(BatchStatusTest, Texts)
{
    struct Row
    {
        int succeeded;
        int failed;
        const char* text;
    };
    // The note that the originals were kept appears when nothing succeeded. A mixed batch uses the
    // shorter form with both counts.
    const Row rows[] = {
        {1, 0, "已整理 1 个项目。"},
        {12, 0, "已整理 12 个项目。"},
        {0, 2, "2 个项目整理失败，原项目已保留。"},
        {1, 1, "已整理 1 个项目，1 个失败。"},
        {3, 10, "已整理 3 个项目，10 个失败。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(batchStatus(row.succeeded, row.failed), QString::fromUtf8(row.text));
    }
    // The leading space belongs to the text, because the note is appended directly to the batch
    // status.
    EXPECT_EQ(existingFolderNote(1), QStringLiteral(" 1 个文件进入了已有日期目录；该目录不会自动迁移。"));
}

TEST(CandidateWaitingReasonTest, QuietTimes)
{
    struct Row
    {
        Uptime quiet;
        Uptime interval;
        const char* text;
    };
    // Tenths are cut off and not rounded: 1999 ms reads as 1.9, where rounding would show 2.0 of 2
    // s for a file that is still waiting. Zero and negative quiet times both read as still
    // changing.
    const Row rows[] = {
        {0ms, 2s, "still changing"},          {1200ms, 2s, "quiet for 1.2 of 2 s"},
        {1999ms, 2s, "quiet for 1.9 of 2 s"}, {4500ms, 10s, "quiet for 4.5 of 10 s"},
        {-5ms, 2s, "still changing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CandidateWaitingReason::quietFor(row.quiet, row.interval), QString::fromUtf8(row.text));
    }
    const QDateTime moment(QDate(2026, 12, 15), QTime(10, 0, 4));
    EXPECT_EQ(CandidateWaitingReason::backingOffUntil(moment), QStringLiteral("backing off until 2026-12-15T10:00:04"));
}

TEST_F(CandidatePipelineTest, FilingIntoAnExistingUnmarkedDayFolderSaysSo)
{
    // Made by hand before start(), so the folder exists but has no ownership marker. The download
    // goes into it, and the status tells the user that this folder will not be migrated.
    QDir().mkpath(todayFolder());
    start();
    const QString path = write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/a.pdf")));
    EXPECT_EQ(state().statusMessage(),
              QStringLiteral("已整理 1 个项目。 1 个文件进入了已有日期目录；该目录不会自动迁移。"));
}

// --- Scans -----------------------------------------------------------------------------------

TEST_F(CandidatePipelineTest, TwoRequestsDuringAScanLeadToExactlyOneMoreScan)
{
    // Starts with no permits, so the worker waits until the test releases one. The 10 s limit on
    // the wait keeps a failing test from hanging for good.
    QSemaphore gate;
    // Holds back just the first folder creation; any later one passes straight through.
    std::once_flag first;
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.createDirectory = [&gate, &first, live = operations.createDirectory](const QString& root,
                                                                                    const QString& relativePath) {
        std::call_once(first, [&] { static_cast<void>(gate.tryAcquire(1, 10000)); });
        return live(root, relativePath);
    };
    start(std::move(operations));
    write(QStringLiteral("a.pdf"));
    // Leaves the file pending but not yet quiet, so no day folder is created and the gate is still
    // unused when the held scan begins.
    ASSERT_TRUE(scan());
    uptime += 3s;
    const int before = pipeline().completedScanCount();

    pipeline().scanAndProcessCandidates(true); // held at the day folder's creation
    ASSERT_TRUE(pipeline().isScanInProgress());
    pipeline().scanAndProcessCandidates(true);
    // The second request differs in its discovery flag, yet the two are merged into a single
    // follow-up scan and are not run one after the other.
    pipeline().scanAndProcessCandidates(false);
    gate.release();
    // Waits for the counter and also for the pipeline to be idle. Stopping at the counter alone
    // could miss a third scan that had already begun, which the exact comparison below is there to
    // catch.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pipeline().completedScanCount() >= before + 2 && !pipeline().isScanInProgress(); }));
    EXPECT_EQ(pipeline().completedScanCount(), before + 2);
    EXPECT_EQ(history().size(), 1);
}

// --- Extracted folders -------------------------------------------------------------------------

TEST_F(CandidatePipelineTest, AnExtractedFolderIsFiledWholeAfterTenQuietSeconds)
{
    // Present before start(), so the archive is in the baseline and stays in Downloads when the
    // folder is filed. Its entries have the same paths and contents as the files written into the
    // folder below.
    const QString archive = environment.tree().path(QStringLiteral("Downloads/photos.zip"));
    ASSERT_TRUE(test::ArchiveBuilder()
                    .file(QStringLiteral("photos/a.jpg"), QByteArray(700, 'a'))
                    .file(QStringLiteral("photos/sub/b.txt"), "bee")
                    .write(archive));
    start();
    const QString folder = environment.tree().makeDirectory(QStringLiteral("Downloads/photos"));
    environment.tree().writeFile(QStringLiteral("Downloads/photos/a.jpg"), QByteArray(700, 'a'));
    environment.tree().writeFile(QStringLiteral("Downloads/photos/sub/b.txt"), "bee");
    // The folder is looked up with the identifier's second argument set to true, whereas the
    // fixture's identity() passes false, so that helper is not used here.
    const QString folderIdentity = FileSystemIdentity::identifier(folder, true, false).value();

    ASSERT_TRUE(scan());
    const PendingCandidate* candidate = pipeline().pendingCandidate(folderIdentity);
    ASSERT_TRUE(candidate);
    EXPECT_TRUE(candidate->isFolder());
    // More than twice what a single file needs, yet the folder stays, which shows that the longer
    // 10 s interval applies to it.
    uptime += 5s;
    ASSERT_TRUE(scan());
    EXPECT_EQ(pipeline().pendingCandidate(folderIdentity)->waitingReason, QStringLiteral("quiet for 5.0 of 10 s"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Brings the quiet time to exactly 10 s. Reaching the interval is enough; it need not be
    // exceeded.
    uptime += 5s;
    ASSERT_TRUE(scan());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/photos/sub/b.txt")));
    EXPECT_TRUE(QFile::exists(archive));
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].succeeded);
    // One record covers the whole folder, filed under the general category whatever kinds of file
    // it contains.
    EXPECT_EQ(records[0].fileCategory, HistoryFileCategory::other);
}

// --- Durability ----------------------------------------------------------------------------------

// The parameter: whether syncing the receiving folder fails.
class ReceivingFolderSyncTest : public CandidatePipelineTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ReceivingFolderSyncTest, TheFolderIsSyncedAfterTheRenameAndBeforeTheRecord)
{
    const bool syncFails = GetParam();
    const QString failure = QStringLiteral("I/O error");
    // Shared because the engine's copy of the operation fills it on the worker and the test reads
    // it after the scan has finished.
    auto synced = std::make_shared<QStringList>();
    ArchiveFileOperations operations = ArchiveFileOperations::live();
    operations.syncFolder = [this, synced, syncFails, failure,
                             live = operations.syncFolder](const QString& folder) -> std::expected<void, QString> {
        // The folders the day folder's creation syncs are not the receiving folder.
        if (folder != todayFolder())
            return live(folder);
        // Runs on the engine's worker while the scan awaits the move, so before any record.
        synced->append(folder);
        // A rename that had not happened yet leaves an extra entry in the list, so one comparison
        // at the end checks the order as well as the number of syncs.
        if (!QFile::exists(folder + QStringLiteral("/a.pdf")))
            synced->append(QStringLiteral("(the item was not there yet)"));
        if (syncFails)
            return std::unexpected(failure);
        return {};
    };
    start(std::move(operations));
    write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(scan());
    uptime += 3s;
    ASSERT_TRUE(scan());

    // One entry means the receiving folder was synced exactly once and the item was already in it
    // at that moment.
    EXPECT_EQ(*synced, QStringList{todayFolder()});
    EXPECT_TRUE(QFile::exists(todayFolder() + QStringLiteral("/a.pdf")));
    const QList<OperationRecord> records = history();
    ASSERT_EQ(records.size(), 1);
    // The item moved either way: the record never claims that nothing moved.
    EXPECT_TRUE(records[0].succeeded);
    // A failed sync becomes a warning on a successful record, made of the engine's prefix and the
    // reason. Without a failure the field stays empty.
    EXPECT_EQ(records[0].errorMessage,
              syncFails ? std::optional(ArchiveEngine::folderSyncWarningPrefix() + failure) : std::nullopt);
    EXPECT_EQ(pipeline().pendingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(SyncOutcome, ReceivingFolderSyncTest, ::testing::Bool());

} // namespace
} // namespace quorvel
