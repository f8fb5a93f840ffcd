/*
 * Exercises the reconciler that keeps the index database in step with the Downloads folder, using
 * real files and a real database in a temporary tree. Passes are started by a direct request, by a
 * hand-made tree event or by the running monitor, and the tests then compare the counts of
 * completed and partial passes and of indexed files. The order is always to start work, let the
 * event loop run until the reconciler is idle, and only then compare. Further tests cover deferral
 * during a filing run, a very deep tree, a failing pass and folders that cannot be watched.
 */
#include "controller/DownloadsIndexReconciler.h"
#include "controller/ControllerContext.h"
#include "monitoring/DownloadsTreeEventFlag.h"

#include "support/DeepFolderChain.h"
#include "support/LoweredDescriptorLimit.h"
#include "support/TaskRunner.h"
#include "support/TemporaryTree.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

// A batch of a single path with event id 1, enough to hand the reconciler an event without a
// running monitor.
DownloadsTreeChangeEvent treeEvent(const QString& path, quint32 flags)
{
    return DownloadsTreeChangeEvent::fromBatch({path}, {flags}, {1}, QDateTime::currentDateTimeUtc());
}

// Each test starts with an empty index and one file, a.pdf, so the first successful pass over this
// folder counts 1.
class DownloadsIndexReconcilerTest : public ::testing::Test
{
protected:
    DownloadsIndexReconcilerTest()
        : m_settings(m_tree.path(QStringLiteral("settings.ini")), QSettings::IniFormat),
          m_context(m_settings, [] { return QDateTime::fromSecsSinceEpoch(1'765'000'000, QTimeZone::utc()); })
    {
        m_tree.makeDirectory(QStringLiteral("Downloads"));
        m_tree.writeFile(QStringLiteral("Downloads/a.pdf"));
        auto store = DownloadsIndexStore::open(m_tree.path(QStringLiteral("index.sqlite")));
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(store.has_value());
        m_context.downloadsIndexStore = std::make_unique<Actor<DownloadsIndexStore>>(
            std::make_unique<DownloadsIndexStore>(std::move(*store)), QStringLiteral("index"));
        m_context.downloadsPath = m_tree.path(QStringLiteral("Downloads"));
    }

    // Runs the event loop until no reconciliation runs or waits, and a little longer, so a further
    // pass that was wrongly scheduled would show.
    void settle(DownloadsIndexReconciler& reconciler)
    {
        // Both states are checked, since a waiting debounce timer means a pass is still to come
        // although none is running.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !reconciler.isReconciling() && !reconciler.isDebouncePending(); }, 5000));
        QTest::qWait(100);
        EXPECT_FALSE(reconciler.isReconciling());
    }

    // The tree comes first because the other two members are built from it or refer to files in
    // it; the context refers to the settings and is therefore destroyed before them.
    test::TemporaryTree m_tree;
    QSettings m_settings;
    ControllerContext m_context;
};

TEST_F(DownloadsIndexReconcilerTest, RequestsDuringAReconciliationFoldIntoExactlyOneMore)
{
    DownloadsIndexReconciler reconciler(m_context);
    QSignalSpy reconciled(&reconciler, &DownloadsIndexReconciler::downloadsIndexReconciled);
    // The task is kept and not awaited: the pass has begun when the call returns, but cannot
    // finish before the event loop runs, so the requests below arrive in the middle of it.
    auto first = reconciler.reconcileDownloadsIndex();
    ASSERT_TRUE(reconciler.isReconciling());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex())); // returns at once: only a request
    ASSERT_TRUE(test::runVoidTask(std::move(first)));
    settle(reconciler);
    // The running pass plus one for all five requests makes 2, not 6.
    EXPECT_EQ(reconciler.completedReconciliationCount(), 2);
    EXPECT_EQ(reconciled.count(), 2);
    EXPECT_EQ(reconciler.indexedFileCount(), 1);

    // Afterwards a request runs at once, and alone.
    ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), 3);
}

TEST_F(DownloadsIndexReconcilerTest, ABurstOfTreeEventsYieldsOneReconciliationAndRescanFlagsShortenTheWait)
{
    DownloadsIndexReconciler reconciler(m_context);
    QSignalSpy changed(&reconciler, &DownloadsIndexReconciler::downloadsTreeChanged);
    QSignalSpy settled(&reconciler, &DownloadsIndexReconciler::treeChangesReconciled);
    const QString file = m_tree.path(QStringLiteral("Downloads/a.pdf"));
    struct Row
    {
        quint32 flags;
        int expectedDelay;
    };
    // Ordinary changes wait 450 ms, while flags saying that events were lost or the root changed
    // wait only 100 ms. The historyDone row follows several short ones and expects 450 again, so
    // the interval is that of the latest event and not the shortest so far.
    const Row rows[] = {
        {DownloadsTreeEventFlag::itemCreated | DownloadsTreeEventFlag::itemIsFile, 450},
        {DownloadsTreeEventFlag::mustScanSubDirs, 100},
        {DownloadsTreeEventFlag::userDropped, 100},
        {DownloadsTreeEventFlag::kernelDropped, 100},
        {DownloadsTreeEventFlag::eventIdsWrapped, 100},
        {DownloadsTreeEventFlag::rootChanged, 100},
        {DownloadsTreeEventFlag::historyDone, 450},
        {DownloadsTreeEventFlag::itemModified, 450},
    };
    // The event loop does not run inside this loop, so the timer cannot fire between rows and all
    // eight events belong to one burst.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        reconciler.handleDownloadsTreeEvent(treeEvent(file, row.flags));
        EXPECT_TRUE(reconciler.isDebouncePending());
        EXPECT_EQ(reconciler.debounceInterval(), row.expectedDelay);
    }
    EXPECT_EQ(changed.count(), int(std::size(rows))); // the pipeline sees every batch
    EXPECT_EQ(reconciler.completedReconciliationCount(), 0);
    // Eight events, one pass and one signal; settle() then gives a second pass the chance to show
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 1; }, 5000));
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), 1);
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(DownloadsIndexReconcilerTest, TreeEventsDuringAFilingRunGetTheirPassWhenTheRunEnds)
{
    DownloadsIndexReconciler reconciler(m_context);
    QSignalSpy settled(&reconciler, &DownloadsIndexReconciler::treeChangesReconciled);
    ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
    settle(reconciler);
    ASSERT_EQ(reconciler.indexedFileCount(), 1);

    bool filing = true;
    // The predicate says whether a run is going on, and the duration is the longest a pass may be
    // held back. An hour cannot run out here, so only the end of the run can release the pass.
    reconciler.setDeferWhile([&filing] { return filing; }, std::chrono::hours(1));
    const QString added = m_tree.writeFile(QStringLiteral("Downloads/b.pdf"));
    reconciler.handleDownloadsTreeEvent(
        treeEvent(added, DownloadsTreeEventFlag::itemCreated | DownloadsTreeEventFlag::itemIsFile));
    // The wait ends while the run goes on: no pass, the change is kept for later.
    settle(reconciler);
    // A deferred change counts neither as running nor as pending, which is why settle() returns
    // although b.pdf is still missing from the index.
    EXPECT_EQ(reconciler.completedReconciliationCount(), 1);
    EXPECT_EQ(settled.count(), 0);
    EXPECT_EQ(reconciler.indexedFileCount(), 1);

    // Resuming while the run still goes on changes nothing either.
    reconciler.resumeDeferredPass();
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), 1);

    // Clearing the flag does not start anything by itself; the reconciler asks the predicate only
    // when it is about to run, so the end of a run has to be announced with resumeDeferredPass().
    filing = false;
    reconciler.resumeDeferredPass();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 1; }, 5000));
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), 2);
    EXPECT_EQ(reconciler.indexedFileCount(), 2);

    // With nothing deferred, the end of a run starts no pass.
    reconciler.resumeDeferredPass();
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), 2);
}

TEST_F(DownloadsIndexReconcilerTest, AFilingRunDefersAPassNoLongerThanTheLagAllows)
{
    DownloadsIndexReconciler reconciler(m_context);
    QSignalSpy settled(&reconciler, &DownloadsIndexReconciler::treeChangesReconciled);
    // Puts a.pdf in the index first, so the later count of 2 shows that the pass for b.pdf really
    // ran.
    ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
    settle(reconciler);
    // A run that never ends: a lag of nothing lets every pass through all the same.
    reconciler.setDeferWhile([] { return true; }, std::chrono::milliseconds(0));
    const QString added = m_tree.writeFile(QStringLiteral("Downloads/b.pdf"));
    reconciler.handleDownloadsTreeEvent(
        treeEvent(added, DownloadsTreeEventFlag::itemCreated | DownloadsTreeEventFlag::itemIsFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 1; }, 5000));
    settle(reconciler);
    EXPECT_EQ(reconciler.indexedFileCount(), 2);
}

TEST_F(DownloadsIndexReconcilerTest, ATreeEventDuringAReconciliationLeadsToExactlyOneMore)
{
    DownloadsIndexReconciler reconciler(m_context);
    auto running = reconciler.reconcileDownloadsIndex();
    ASSERT_TRUE(reconciler.isReconciling());
    // The running pass may already have gone by the changed place, so the event cannot be counted
    // as covered by it and needs a pass of its own.
    reconciler.handleDownloadsTreeEvent(
        treeEvent(m_tree.path(QStringLiteral("Downloads")), DownloadsTreeEventFlag::mustScanSubDirs));
    ASSERT_TRUE(test::runVoidTask(std::move(running)));
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), 2);
}

TEST_F(DownloadsIndexReconcilerTest, RealTreeChangesReachTheIndexAndAVanishedRootRestartsTheMonitor)
{
    DownloadsIndexReconciler reconciler(m_context);
    // No pass is requested directly in this test, so each count below is reached through the
    // monitor.
    reconciler.startDownloadsTreeMonitor();
    ASSERT_TRUE(reconciler.hasRunningTreeMonitor());
    QSignalSpy counted(&reconciler, &DownloadsIndexReconciler::indexedFileCountChanged);
    m_tree.writeFile(QStringLiteral("Downloads/b.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 2; }, 5000));

    // The folder is replaced by another one at the same path: the new one is watched.
    ASSERT_TRUE(QDir(m_tree.path(QStringLiteral("Downloads"))).removeRecursively());
    m_tree.makeDirectory(QStringLiteral("Downloads"));
    // A count of 0 shows that the empty new folder was scanned and the files of the old one
    // dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 0; }, 5000));
    settle(reconciler);
    ASSERT_TRUE(reconciler.hasRunningTreeMonitor());
    // The count can reach 1 only if the new folder is being watched, since nothing else would
    // report c.pdf.
    m_tree.writeFile(QStringLiteral("Downloads/c.pdf"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 1; }, 5000));
}

// The index of a tree far deeper than the descriptors the process may hold follows it like any
// other: a file added at the bottom is indexed by the next pass.
TEST_F(DownloadsIndexReconcilerTest, ANewFileAtTheBottomOfATreeDeeperThanTheDescriptorLimitIsIndexed)
{
    const test::TemporaryTree downloads(test::DeepFolderChain::preferredLocation());
    m_context.downloadsPath = downloads.root();
    // 10,000 levels against the 256 descriptors allowed below: a walk that kept one open for each
    // level would run out long before the bottom.
    test::DeepFolderChain chain(downloads.root(), 10'000);
    ASSERT_TRUE(chain.isValid());
    ASSERT_TRUE(chain.writeFile("first.pdf"));
    // Lowered only after the chain has been built, and held in a variable so that it covers both
    // passes.
    const test::LoweredDescriptorLimit limit(256);
    ASSERT_TRUE(limit.isLowered());

    DownloadsIndexReconciler reconciler(m_context);
    // The first turn indexes the tree with one file. The second adds another at the bottom and
    // must count 2, so a repeated pass is checked as well as a first one.
    for (qint64 files : {1, 2}) {
        if (files == 2) {
            ASSERT_TRUE(chain.writeFile("second.pdf"));
        }
        ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
        // An error message may contain a path thousands of characters long, so only its end is
        // compared and printed. Any message at all still fails the check, as the end of a
        // non-empty text is not empty.
        EXPECT_EQ(m_context.state.downloadsIndexErrorMessage().right(200), QString());
        EXPECT_EQ(reconciler.indexedFileCount(), files);
    }
    // Reads the database through a connection of its own, so the check does not rely on the count
    // the reconciler keeps.
    auto store = DownloadsIndexStore::openReadOnly(m_tree.path(QStringLiteral("index.sqlite")));
    ASSERT_TRUE(store.has_value());
    DownloadFileFilter added;
    added.searchText = QStringLiteral("second.pdf");
    auto page = store->page(added, std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 1);
    // EXPECT_TRUE with a comparison keeps the enormous path out of the output, where EXPECT_EQ
    // would print it twice.
    EXPECT_TRUE(page->records.first().relativePath == chain.relativePath(QStringLiteral("second.pdf")));
}

// A pass that fails changes nothing in the index, so the count shown stays the database's, also
// when no pass of this run has succeeded yet.
TEST_F(DownloadsIndexReconcilerTest, AFailedPassShowsTheCountTheDatabaseHolds)
{
    {
        // Destroyed at the end of this block, so the next reconciler starts with nothing in memory
        // and can learn the count of 1 only from the database.
        DownloadsIndexReconciler earlierRun(m_context);
        ASSERT_TRUE(test::runVoidTask(earlierRun.reconcileDownloadsIndex()));
        ASSERT_EQ(earlierRun.indexedFileCount(), 1);
    }
    // A file in the place of the folder makes the scan fail while the index database stays usable.
    m_context.downloadsPath = m_tree.path(QStringLiteral("Downloads/a.pdf")); // cannot be scanned

    DownloadsIndexReconciler reconciler(m_context);
    QSignalSpy counted(&reconciler, &DownloadsIndexReconciler::indexedFileCountChanged);
    ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
    EXPECT_FALSE(m_context.state.downloadsIndexErrorMessage().isEmpty());
    EXPECT_EQ(reconciler.indexedFileCount(), 1);
    // The count is announced even though the pass failed, and once only, so a view that follows
    // the signal shows 1 and not an initial zero.
    ASSERT_EQ(counted.count(), 1);
    EXPECT_EQ(counted.first().first().toLongLong(), 1);
}

// After a whole-tree pass with the monitor running, a pass looks only at what the events name; a
// request to rescan goes back to the whole tree once.
TEST_F(DownloadsIndexReconcilerTest, TreeEventsAreReconciledInPartUntilTheEventsCannotVouchForTheRest)
{
    DownloadsIndexReconciler reconciler(m_context);
    reconciler.startDownloadsTreeMonitor();
    ASSERT_TRUE(reconciler.hasRunningTreeMonitor());
    ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
    // The first pass has to look at the whole tree, since no earlier one vouches for what the
    // events do not name.
    EXPECT_EQ(reconciler.partialReconciliationCount(), 0);

    m_tree.writeFile(QStringLiteral("Downloads/sub/b.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 2; }, 5000));
    settle(reconciler);
    const int completed = reconciler.completedReconciliationCount();
    // Creating the folder and the file may be reported in one burst or in several, so the number
    // of passes is not fixed. The checks below are relative to it.
    EXPECT_GE(completed, 2);
    // All but the first pass were partial: with 3 completed, 2 are partial.
    EXPECT_EQ(reconciler.partialReconciliationCount(), completed - 1);

    reconciler.handleDownloadsTreeEvent(
        treeEvent(m_tree.path(QStringLiteral("Downloads/sub")), DownloadsTreeEventFlag::mustScanSubDirs));
    settle(reconciler);
    EXPECT_EQ(reconciler.completedReconciliationCount(), completed + 1);
    // The rescan adds a completed pass but no partial one: 4 completed, still 2 partial.
    EXPECT_EQ(reconciler.partialReconciliationCount(), completed - 1);

    ASSERT_TRUE(QFile::remove(m_tree.path(QStringLiteral("Downloads/a.pdf"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 1; }, 5000));
    settle(reconciler);
    // Two passes have now looked at the whole tree, the first and the rescan. If the removal takes
    // one pass, that is 5 completed and 3 partial, so partial passes have resumed.
    EXPECT_EQ(reconciler.partialReconciliationCount(), reconciler.completedReconciliationCount() - 2);
}

// Changes inside a folder the monitor cannot watch are not reported, so every pass looks at the whole
// tree while it stays unwatched, and once more after its watch is placed.
TEST_F(DownloadsIndexReconcilerTest, WhileAFolderStaysUnwatchedEveryPassLooksAtTheWholeTree)
{
    DownloadsIndexReconciler reconciler(m_context);
    reconciler.startDownloadsTreeMonitor();
    ASSERT_TRUE(test::runVoidTask(reconciler.reconcileDownloadsIndex()));
    // Set once the monitor is running, so the folder created next finds no room for a watch.
    m_context.inotifyHub.setWatchLimitForTesting(1);
    m_tree.writeFile(QStringLiteral("Downloads/unwatched/b.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 2; }, 5000));
    settle(reconciler);
    m_tree.writeFile(QStringLiteral("Downloads/unwatched/c.pdf")); // reported by nothing
    // This file lies in the watched root and so causes a pass. Because that pass covers the whole
    // tree it also finds c.pdf, and the count goes from 2 to 4.
    m_tree.writeFile(QStringLiteral("Downloads/d.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 4; }, 5000));
    settle(reconciler);
    EXPECT_EQ(reconciler.partialReconciliationCount(), 0);

    m_context.inotifyHub.setWatchLimitForTesting(std::numeric_limits<std::size_t>::max());
    // Another change in the root starts a pass now that the limit is lifted, which gives the
    // unwatched folder its chance to be watched before f.pdf is written.
    m_tree.writeFile(QStringLiteral("Downloads/e.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 5; }, 5000));
    settle(reconciler);
    // Taken as a starting point because passes after the watch was placed may already have been
    // partial; only the growth from here matters.
    const int partial = reconciler.partialReconciliationCount();
    // The same kind of change as c.pdf, but now reported from inside the folder, so the pass it
    // causes can be partial.
    m_tree.writeFile(QStringLiteral("Downloads/unwatched/f.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconciler.indexedFileCount() == 6; }, 5000));
    settle(reconciler);
    EXPECT_GT(reconciler.partialReconciliationCount(), partial);
}

} // namespace
} // namespace quorvel
