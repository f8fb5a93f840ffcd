/*
 * Tests how IndexedFileQuery pages, filters and searches a downloads index, and what it reports to
 * ControllerState. The fixture fills a real index store in a temporary folder and hands it to an
 * actor; the tests then build their queries on that actor and one state object. Pages and counts
 * arrive through the event loop, so a test changes the query, waits with the fixture's helpers and
 * then reads records, signals or state. The expected numbers follow from 120 present files and
 * pages of 50 rows, newest first unless the order is changed.
 */
#include "controller/IndexedFileQuery.h"

#include "controller/ControllerState.h"
#include "support/IndexSnapshot.h"
#include "support/TemporaryTree.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Spaces the files one second apart: number 1 gets 1'765'000'001 and number 120 gets
// 1'765'000'120. No two times are equal, so a sort by modification has exactly one right order.
DownloadFileSnapshot snapshot(const QString& relativePath, qint64 modifiedAt)
{
    return test::indexSnapshot(relativePath, 1'765'000'000 + modifiedAt);
}

// An index of 120 present files (alpha-1 … alpha-60, beta-61 … beta-120, newer by number) and 10
// that went away (gone-121 … gone-130).
class IndexedFileQueryTest : public ::testing::Test
{
protected:
    IndexedFileQueryTest()
    {
        auto store = DownloadsIndexStore::open(m_tree.path(u"index.sqlite"_s));
        EXPECT_TRUE(store.has_value());
        QList<DownloadFileSnapshot> present;
        for (int i = 1; i <= 120; ++i)
            present.append(snapshot((i <= 60 ? u"Day/alpha-%1.pdf"_s : u"beta-%1.pdf"_s).arg(i), i));
        QList<DownloadFileSnapshot> everything = present;
        for (int i = 121; i <= 130; ++i)
            everything.append(snapshot(u"gone-%1.pdf"_s.arg(i), i));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Files that went away need two passes. The first records all 130; the second, stamped a
        // minute later, is given just the 120, which leaves the other 10 in the index as
        // unavailable.
        EXPECT_TRUE(store->reconcile(everything, now.addSecs(-60)).has_value());
        EXPECT_TRUE(store->reconcile(present, now).has_value());
        m_store = std::make_unique<Actor<DownloadsIndexStore>>(std::make_unique<DownloadsIndexStore>(std::move(*store)),
                                                               u"index"_s);
    }

    // Runs the event loop until no page is loading and no typed search is waiting. Both are
    // checked because a search in its typing pause is not loading yet, so isLoading() alone would
    // end the wait too early. The total count is not covered; waitForCount is for that.
    static void waitUntilIdle(IndexedFileQuery& query)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !query.isLoading() && !query.isSearchPending(); }, 5000));
    }
    static void waitForCount(IndexedFileQuery& query, qint64 count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return query.totalCount() == count; }, 5000))
            << "count: " << query.totalCount().value_or(-1);
    }

    // Declared first and so destroyed last, since the store's database lies in this folder.
    // Queries take a raw pointer to the actor and use m_state, so they must not outlive the
    // fixture; as locals of a test body they end before it.
    test::TemporaryTree m_tree;
    std::unique_ptr<Actor<DownloadsIndexStore>> m_store;
    ControllerState m_state;
};

TEST_F(IndexedFileQueryTest, TypingQuicklyIssuesOneQueryAndThePageOfTheOlderTextIsDiscarded)
{
    IndexedFileQuery query(m_store.get(), m_state);
    QList<QList<IndexedDownloadFile>> shown;
    QObject::connect(&query, &PagedQuery::recordsChanged, &query, [&] { shown.append(query.records()); });
    m_state.setDownloadsIndexErrorMessage(u"an earlier failure"_s);

    query.reset(); // the unfiltered first page is on its way…
    const qint64 start = query.generation();
    for (const QString& text : {u"b"_s, u"be"_s, u"bet"_s}) {
        query.updateSearchText(text); // …when the typing begins
        EXPECT_TRUE(query.isSearchPending());
    }
    // Each text starts a new generation at once, although its query still waits for the pause. The
    // page requested by reset() is therefore out of date before it can be shown.
    EXPECT_EQ(query.generation(), start + 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !query.isSearchPending(); }, 5000));
    waitUntilIdle(query);
    waitForCount(query, 60);

    ASSERT_EQ(shown.size(), 1) << "only the last text's page is ever shown";
    ASSERT_EQ(shown.front().size(), 50);
    EXPECT_EQ(shown.front().front().fileName, u"beta-120.pdf"_s);
    for (const IndexedDownloadFile& file : shown.front())
        EXPECT_TRUE(file.fileName.startsWith(u"beta")) << file.fileName.toStdString();
    EXPECT_EQ(query.filter().searchText, u"bet"_s);
    EXPECT_EQ(m_state.downloadsIndexErrorMessage(), QString()) << "a loaded page clears the failure";
    // The unfiltered count begun by reset() would have written 120 here, so the 0 also shows that
    // it was dropped along with its page.
    EXPECT_EQ(m_state.indexedFileCount(), 0) << "a search counts matches, not the files present";
}

TEST_F(IndexedFileQueryTest, ClearingTheFiltersKeepsTheSortOrder)
{
    IndexedFileQuery query(m_store.get(), m_state);
    query.setModificationSortOrder(DownloadFileModificationSortOrder::oldestFirst);
    query.setPresence(DownloadFilePresenceFilter::all);
    query.setCategory(HistoryFileCategory::image);
    query.updateSearchText(u"alpha"_s);
    waitUntilIdle(query);
    EXPECT_TRUE(query.records().isEmpty());

    query.clearFilters();
    DownloadFileFilter expected;
    expected.modificationSortOrder = DownloadFileModificationSortOrder::oldestFirst;
    // The whole filter is compared, so a value left over from the setters above would show. The
    // count of 120 below confirms that presence is back to present files, since "all" would give
    // 130.
    EXPECT_EQ(query.filter(), expected);
    EXPECT_FALSE(query.isSearchPending());
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 50);
    EXPECT_EQ(query.records().front().fileName, u"alpha-1.pdf"_s);
    waitForCount(query, 120);
}

TEST_F(IndexedFileQueryTest, OnlyACountOfEveryPresentFileIsTheIndexedFileCount)
{
    IndexedFileQuery query(m_store.get(), m_state);
    query.reset();
    waitForCount(query, 120);
    EXPECT_EQ(m_state.indexedFileCount(), 120);

    query.setPresence(DownloadFilePresenceFilter::unavailable);
    waitForCount(query, 10);
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 10);
    EXPECT_EQ(m_state.indexedFileCount(), 120);

    struct Row
    {
        const char* name;
        DownloadFileFilter filter;
        bool countsEveryPresentFile;
    };
    // A filter qualifies if it leaves out no present file and adds no other. Blanks search for
    // nothing and an order changes no membership, so the second row qualifies; "all" does not, as
    // it would count 130.
    const Row rows[] = {
        {"neutral", {}, true},
        {"blank search, oldest first", {u"  "_s, {}, {}, DownloadFileModificationSortOrder::oldestFirst}, true},
        {"search", {u"a"_s, {}, {}, {}}, false},
        {"category", {{}, HistoryFileCategory::document, {}, {}}, false},
        {"unavailable", {{}, {}, DownloadFilePresenceFilter::unavailable, {}}, false},
        {"all", {{}, {}, DownloadFilePresenceFilter::all, {}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IndexedFileQuery::countsEveryPresentFile(row.filter), row.countsEveryPresentFile);
    }
}

TEST_F(IndexedFileQueryTest, LoadingMoreTwiceQuicklyLoadsOnePageAndNothingAfterTheLast)
{
    IndexedFileQuery query(m_store.get(), m_state);
    query.reset();
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 50);
    // Both calls come before the event loop runs again, so the second meets the first still
    // loading and must be ignored: the list grows from 50 to 100, not to 120.
    query.loadMore();
    query.loadMore();
    waitUntilIdle(query);
    EXPECT_EQ(query.records().size(), 100);
    query.loadMore();
    waitUntilIdle(query);
    EXPECT_EQ(query.records().size(), 120);
    // The third page holds the last 20 rows and leaves no cursor. The next loadMore() then starts
    // nothing, which is why its effects can be checked without waiting.
    EXPECT_FALSE(query.cursor().has_value());
    const qint64 generation = query.generation();
    query.loadMore();
    EXPECT_FALSE(query.isLoading());
    EXPECT_EQ(query.generation(), generation);
    EXPECT_EQ(query.records().size(), 120);
}

TEST_F(IndexedFileQueryTest, ANextPageIsAppendedInPlaceAndANewQueryReplacesTheRows)
{
    IndexedFileQuery query(m_store.get(), m_state);
    QSignalSpy replaced(&m_state, &ControllerState::indexedFilesReplaced);
    QSignalSpy appended(&m_state, &ControllerState::indexedFilesAppended);
    QSignalSpy changed(&m_state, &ControllerState::indexedFilesChanged);
    query.reset();
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 50);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(appended.count(), 0);
    QList<QUuid> firstPage;
    for (const IndexedDownloadFile& file : query.records())
        firstPage.append(file.id);

    for (const int loaded : {100, 120}) {
        SCOPED_TRACE(loaded);
        const qsizetype before = query.records().size();
        query.loadMore();
        waitUntilIdle(query);
        ASSERT_EQ(query.records().size(), loaded);
        ASSERT_EQ(appended.count(), loaded == 100 ? 1 : 2);
        // The signal's first argument is the row where the new page begins: 50 for the second page
        // and 100 for the third.
        EXPECT_EQ(appended.last().at(0).value<qsizetype>(), before) << "the page's first row";
        EXPECT_EQ(replaced.count(), 1) << "a next page replaces nothing";
        EXPECT_EQ(changed.count(), replaced.count() + appended.count()) << "every change is still notified";
    }
    for (qsizetype row = 0; row < firstPage.size(); ++row)
        EXPECT_EQ(query.records().at(row).id, firstPage.at(row)) << "row " << row << " stays in place";
    // Newest first, row r holds number 120 - r, so row 50 is number 70 and the last row, 119, is
    // number 1.
    EXPECT_EQ(query.records().at(50).fileName, u"beta-70.pdf"_s);
    EXPECT_EQ(query.records().back().fileName, u"alpha-1.pdf"_s);

    query.setModificationSortOrder(DownloadFileModificationSortOrder::oldestFirst);
    waitUntilIdle(query);
    EXPECT_EQ(replaced.count(), 2);
    EXPECT_EQ(appended.count(), 2);
    ASSERT_EQ(query.records().size(), 50);
    EXPECT_EQ(query.records().front().fileName, u"alpha-1.pdf"_s);
}

TEST_F(IndexedFileQueryTest, ANextPageAskedForWhileASearchWaitsForThePauseIsNotLoaded)
{
    IndexedFileQuery query(m_store.get(), m_state);
    query.reset();
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 50);
    QList<QStringList> shown;
    QObject::connect(&query, &PagedQuery::recordsChanged, &query, [&] {
        QStringList names;
        for (const IndexedDownloadFile& file : query.records())
            names.append(file.fileName);
        shown.append(names);
    });

    query.updateSearchText(u"alpha"_s);
    query.loadMore(); // the end of the unfiltered rows came into view while the typing pauses
    // The cursor still belongs to the unfiltered rows. Following it would bring in beta files,
    // starting with beta-70, under a search for alpha.
    EXPECT_FALSE(query.isLoading());
    waitUntilIdle(query);
    QTest::qWait(50); // a page still queued would land now

    ASSERT_EQ(shown.size(), 1) << "only the search's first page is shown";
    ASSERT_EQ(shown.front().size(), 50);
    EXPECT_EQ(shown.front().front(), u"alpha-60.pdf"_s);
    for (const QString& name : shown.front())
        EXPECT_TRUE(name.startsWith(u"alpha-"_s)) << name.toStdString();
}

TEST_F(IndexedFileQueryTest, FailuresAndAMissingStoreBecomeTheIndexErrorMessage)
{
    // Without a store, reset() reports at once and needs no wait. It sets its general message just
    // when none is there, so a more exact reason from opening the index survives.
    IndexedFileQuery withoutStore(nullptr, m_state);
    withoutStore.reset();
    EXPECT_EQ(m_state.downloadsIndexErrorMessage(), u"下载文件索引不可用。"_s);
    m_state.setDownloadsIndexErrorMessage(u"the index could not be opened"_s);
    withoutStore.reset();
    EXPECT_EQ(m_state.downloadsIndexErrorMessage(), u"the index could not be opened"_s);
    m_state.setDownloadsIndexErrorMessage(QString());

    IndexedFileQuery query(m_store.get(), m_state);
    query.reset();
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 50);
    // The store is closed on its own actor and waited for, so the next query is certain to meet a
    // closed connection.
    m_store->write([](DownloadsIndexStore& store) { store.close(); }).waitForFinished();
    query.setPresence(DownloadFilePresenceFilter::all);
    waitUntilIdle(query);
    EXPECT_TRUE(m_state.downloadsIndexErrorMessage().contains(u"连接已关闭。"))
        << m_state.downloadsIndexErrorMessage().toStdString();
    EXPECT_EQ(query.records().size(), 50) << "the previous list stays";
}

} // namespace
} // namespace quorvel
