/*
 * Checks how a history query pages, searches and drops outdated results, over a real store run by
 * its own worker. The fixture fills the store with 120 records whose names, outcomes and times
 * follow from their index, so the tests can state exact counts. Results arrive asynchronously: a
 * test changes the query, waits until it is idle, then looks at its records and at the signals
 * sent.
 */
#include "controller/HistoryQuery.h"

#include "controller/ControllerState.h"

#include "support/TemporaryTree.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class HistoryQueryTest : public ::testing::Test
{
protected:
    HistoryQueryTest()
    {
        auto store = HistoryStore::open(databasePath());
        EXPECT_TRUE(store.has_value());
        QList<OperationRecord> records;
        // Records 1 to 60 are "alpha", 61 to 120 "beta"; the odd ones failed. That makes 60
        // failures, 30 of them "beta". The time grows with the index, so "beta-120.pdf" is the
        // newest.
        for (int i = 1; i <= 120; ++i) {
            const QString name = (i <= 60 ? QStringLiteral("alpha-%1.pdf") : QStringLiteral("beta-%1.pdf")).arg(i);
            records.append(OperationRecord(
                QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0'))), name,
                QStringLiteral("/d/") + name, QStringLiteral("/d/day/") + name,
                QDateTime::fromSecsSinceEpoch(1'765'000'000 + i, QTimeZone::utc()), i % 2 == 0,
                i % 2 == 0 ? std::nullopt : std::optional(QStringLiteral("denied")), HistoryFileCategory::document,
                HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove));
        }
        EXPECT_TRUE(store->append(records).has_value());
        m_store = std::make_unique<Actor<HistoryStore>>(std::make_unique<HistoryStore>(std::move(*store)),
                                                        QStringLiteral("history"));
    }

    QString databasePath() const { return m_tree.path(QStringLiteral("history.sqlite")); }

    static void waitUntilIdle(HistoryQuery& query)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !query.isLoading() && !query.isSearchPending(); }, 5000));
        QTest::qWait(50); // a stale load still queued would land now
    }

    test::TemporaryTree m_tree;
    ControllerState m_state;
    // Declared after the tree, so the store is closed before its folder is removed.
    std::unique_ptr<Actor<HistoryStore>> m_store;
};

TEST_F(HistoryQueryTest, APageOfAnOlderQueryArrivingAfterANewerSearchChangesNothing)
{
    HistoryQuery query(*m_store, m_state);
    query.setOutcome(HistoryOutcomeFilter::failed);
    waitUntilIdle(query);
    // 60 records failed, so a full first page of 50 is shown.
    ASSERT_EQ(query.records().size(), 50);
    QSignalSpy loaded(&query, &HistoryQuery::recordsChanged);
    // Keeps a copy of the records at every change, so a stale page shown briefly would still be
    // caught.
    QList<QList<OperationRecord>> shown;
    QObject::connect(&query, &HistoryQuery::recordsChanged, &query, [&] { shown.append(query.records()); });

    // The store's worker is held, so the page for the whole failed list is still on its way when
    // the search begins; a page already read would be handed over at once, before the search.
    QSemaphore gate;
    // Occupies the worker until the gate opens, or for ten seconds at most, so a failed test
    // cannot hang. The reads requested next queue up behind it.
    static_cast<void>(m_store->read([&gate](HistoryStore&) { return gate.tryAcquire(1, 10000); }));
    query.reset();
    query.updateSearchText(QStringLiteral("beta"));
    gate.release();
    waitUntilIdle(query);
    ASSERT_EQ(shown.size(), 1); // only the search's page was ever shown
    EXPECT_EQ(query.records().size(), 30);
    for (const OperationRecord& record : shown.front())
        EXPECT_TRUE(record.fileName.startsWith(u"beta") && !record.succeeded) << record.fileName.toStdString();
    // The total is waited for separately, as it may arrive after the page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return query.totalCount() == 30; }, 5000));
}

TEST_F(HistoryQueryTest, TypingQuicklyIssuesOneQueryAfterTheLastKey)
{
    HistoryQuery query(*m_store, m_state);
    QSignalSpy loaded(&query, &HistoryQuery::recordsChanged);
    // The generation goes up with every change of text, even though the three changes lead to a
    // single load.
    const qint64 start = query.generation();
    for (const QString& text : {QStringLiteral("b"), QStringLiteral("be"), QStringLiteral("bet")}) {
        query.updateSearchText(text);
        EXPECT_TRUE(query.isSearchPending());
    }
    EXPECT_EQ(query.generation(), start + 3);
    EXPECT_EQ(loaded.count(), 0);
    waitUntilIdle(query);
    EXPECT_EQ(loaded.count(), 1);
    // "bet" matches the 60 "beta" records, of which the first page holds 50, newest first.
    ASSERT_EQ(query.records().size(), 50);
    EXPECT_EQ(query.records().front().fileName, QStringLiteral("beta-120.pdf"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return query.totalCount() == 60; }, 5000));
}

TEST_F(HistoryQueryTest, LoadingMoreTwiceQuicklyLoadsOnePageAndNothingAfterTheLast)
{
    HistoryQuery query(*m_store, m_state);
    query.reset();
    waitUntilIdle(query);
    ASSERT_EQ(query.records().size(), 50);
    // Both spies start after the first page, so the replacement that page caused is not counted.
    QSignalSpy replaced(&m_state, &ControllerState::historyOperationsReplaced);
    QSignalSpy appended(&m_state, &ControllerState::historyOperationsAppended);
    query.loadMore();
    // Asked while the page before is still loading, this call must add nothing: 100 records and
    // one append, not 120 and two.
    query.loadMore();
    waitUntilIdle(query);
    EXPECT_EQ(query.records().size(), 100);
    ASSERT_EQ(appended.count(), 1);
    // The signal carries the index of the first new row: 50 for the second page, 100 for the
    // third.
    EXPECT_EQ(appended.front().at(0).value<qsizetype>(), 50);
    query.loadMore();
    waitUntilIdle(query);
    EXPECT_EQ(query.records().size(), 120);
    ASSERT_EQ(appended.count(), 2);
    EXPECT_EQ(appended.last().at(0).value<qsizetype>(), 100);
    EXPECT_EQ(replaced.count(), 0) << "the pages after the first are appended";
    // After the last 20 records there is no cursor to continue from, so the further call leaves
    // the 120 as they are.
    EXPECT_FALSE(query.cursor().has_value());
    query.loadMore();
    waitUntilIdle(query);
    EXPECT_EQ(query.records().size(), 120);
}

} // namespace
} // namespace quorvel
