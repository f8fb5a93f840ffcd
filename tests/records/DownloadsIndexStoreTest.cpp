/*
 * Exercises the downloads index through a real SQLite file inside a temporary tree. A test
 * typically hands a list of file snapshots and an observation time to reconcile, then reads the
 * rows back with page, count or currentRecords and compares paths, cursors or errors. Where the
 * stored state itself matters, a second SqliteConnection on the same path inspects the database or
 * plants rows and versions that the store would not write. The covered rules include schema
 * refusal, literal text search, sort order, cursor paging, limit clamping and the handling of rows
 * that cannot be decoded.
 */
#include "records/DownloadsIndexStore.h"

#include "records/SqliteConnection.h"
#include "support/IndexSnapshot.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTimeZone>

namespace quorvel {
namespace {

// Times are built in UTC from epoch seconds, so expectations do not depend on the time zone of the
// machine. For example, at(100) is 1970-01-01 00:01:40 UTC.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// Leaving out modifiedAt gives an undated file, which the paging tests expect to sort after the
// dated ones in either direction.
DownloadFileSnapshot snapshot(const QString& relativePath, std::optional<qint64> modifiedAt = std::nullopt,
                              HistoryFileCategory category = HistoryFileCategory::document)
{
    return test::indexSnapshot(relativePath, modifiedAt, category);
}

// Keeps the order of the records, so comparing the result with a list checks sorting as well as
// membership.
QStringList pathsOf(const QList<IndexedDownloadFile>& records)
{
    QStringList paths;
    for (const IndexedDownloadFile& record : records)
        paths.append(record.relativePath);
    return paths;
}

// Sets only presence and sort order. Search text and category keep their defaults until the caller
// assigns them, as the table-driven filter test does.
DownloadFileFilter filter(DownloadFilePresenceFilter presence,
                          DownloadFileModificationSortOrder order = DownloadFileModificationSortOrder::newestFirst)
{
    DownloadFileFilter result;
    result.presence = presence;
    result.modificationSortOrder = order;
    return result;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own tree member and
// starts without rows from another test.
class DownloadsIndexStoreTest : public ::testing::Test
{
protected:
    DownloadsIndexStore openStore()
    {
        auto store = DownloadsIndexStore::open(m_path);
        if (!store)
            ADD_FAILURE() << store.error().description().toStdString();
        // The store is moved out of the result, so the caller decides how long it lives. The
        // reopening test depends on this when it ends a scope to drop its first store.
        return std::move(*store);
    }

    // Runs raw SQL on the database through a second connection, as another version might have.
    void rawExecute(const QString& sql)
    {
        // SQLite creates a missing database file but not missing folders, and a test may call this
        // before any store has been opened.
        m_tree.makeDirectory(QStringLiteral("Application Support/com.tessmark.Quorvel"));
        auto connection = SqliteConnection::open(m_path);
        // ASSERT macros return from the enclosing function without a value, so this helper has to
        // return void.
        ASSERT_TRUE(connection.has_value());
        const auto done = connection->execute(sql);
        ASSERT_TRUE(done.has_value()) << done.error().message.toStdString();
    }

    // Walks every page of the filter and returns the paths in page order.
    QStringList allPages(DownloadsIndexStore& store, const DownloadFileFilter& query, int limit)
    {
        QStringList paths;
        std::optional<DownloadFileCursor> cursor;
        // The bound stops a cursor that never runs out from hanging the test. The largest walk
        // here is ten records at limit 1, which needs ten pages, far below 100.
        for (int guard = 0; guard < 100; ++guard) {
            const auto page = store.page(query, cursor, limit);
            // This function returns a list, so a fatal ASSERT would not compile. The failure is
            // recorded with EXPECT and the loop is then left by hand.
            EXPECT_TRUE(page.has_value());
            if (!page)
                break;
            paths += pathsOf(page->records);
            cursor = page->nextCursor;
            // A missing next cursor is the only sign that the last page has been reached; the
            // number of records on the page is not consulted.
            if (!cursor)
                break;
        }
        return paths;
    }

    // Must stay declared before m_path, because members are initialised in declaration order and
    // the initialiser of m_path calls m_tree.path.
    test::TemporaryTree m_tree;
    QString m_path = m_tree.path(QStringLiteral("Application Support/com.tessmark.Quorvel/index.sqlite"));
};

TEST_F(DownloadsIndexStoreTest, CreatesTheDatabaseWithItsFolderAndReopensIt)
{
    {
        // The inner block destroys this store before the file is opened again, so the later reads
        // must come from what was written to disk.
        DownloadsIndexStore store = openStore();
        EXPECT_EQ(store.databasePath(), m_path);
        ASSERT_TRUE(store.reconcile({snapshot(QStringLiteral("a.pdf"), 5)}, at(100)).has_value());
    }
    ASSERT_TRUE(QFile::exists(m_path));
    DownloadsIndexStore reopened = openStore();
    EXPECT_EQ(reopened.isInitialized(), true);
    const auto records = reopened.currentRecords();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->front().relativePath, QStringLiteral("a.pdf"));

    auto connection = SqliteConnection::open(m_path);
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->userVersion(), 4);
    // WAL mode is recorded in the database file itself, so a separate connection reports it
    // without having set it.
    auto mode = connection->prepare(QStringLiteral("PRAGMA journal_mode;"));
    ASSERT_TRUE(mode.has_value());
    ASSERT_EQ(mode->step(), true);
    EXPECT_EQ(mode->columnText(0), QStringLiteral("wal"));
}

TEST_F(DownloadsIndexStoreTest, DefaultLocationIsInTheApplicationDataFolder)
{
    const auto path = DownloadsIndexStore::defaultDatabasePath();
    ASSERT_TRUE(path.has_value());
    // The expected folder is asked from Qt at run time, so the check follows the platform. Only
    // the path is compared; no store is opened at this location.
    EXPECT_EQ(*path, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/com.tessmark.Quorvel/quorvel-download-index.sqlite"));
}

TEST_F(DownloadsIndexStoreTest, NewerSchemaIsRefusedAndLeftUntouched)
{
    // Version 5 is one above the 4 that a freshly created index carries, which makes it the
    // smallest version that has to be refused. The single table gives sqlite_master exactly one
    // row for the count at the end.
    rawExecute(QStringLiteral("CREATE TABLE future (x); PRAGMA user_version = 5;"));
    // The bytes are read after the helper's connection has gone out of scope and before the store
    // tries to open the file, so any later difference would come from that attempt.
    const QByteArray newer = m_tree.read(QStringLiteral("Application Support/com.tessmark.Quorvel/index.sqlite"));
    const auto store = DownloadsIndexStore::open(m_path);
    ASSERT_FALSE(store.has_value());
    EXPECT_EQ(store.error(), DownloadsIndexStoreError::unsupportedSchema(5));
    EXPECT_EQ(store.error().description(), QStringLiteral("下载文件索引版本 5 高于当前应用支持的版本。"));
    // Not even the journal mode is switched.
    EXPECT_EQ(m_tree.read(QStringLiteral("Application Support/com.tessmark.Quorvel/index.sqlite")), newer);
    EXPECT_FALSE(m_tree.exists(QStringLiteral("Application Support/com.tessmark.Quorvel/index.sqlite-wal")));

    auto connection = SqliteConnection::open(m_path);
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->userVersion(), 5);
    auto tables = connection->prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master;"));
    ASSERT_TRUE(tables.has_value());
    ASSERT_EQ(tables->step(), true);
    // Still one entry, the table made above, so the refused open added no tables or indexes of its
    // own.
    EXPECT_EQ(tables->columnInt64(0), 1);
}

TEST_F(DownloadsIndexStoreTest, FileThatIsNotADatabaseFailsToOpenAndIsKept)
{
    // 4096 bytes of the letter g. A SQLite file begins with a fixed header string, so this content
    // is rejected as soon as it is read.
    const QByteArray garbage(4096, 'g');
    m_tree.writeFile(QStringLiteral("Application Support/com.tessmark.Quorvel/index.sqlite"), garbage);
    const auto store = DownloadsIndexStore::open(m_path);
    ASSERT_FALSE(store.has_value());
    // Reading the version is the first access to the file.
    EXPECT_EQ(store.error().description(), QStringLiteral("无法读取或写入下载文件索引：file is not a database"));
    // A failed open must not replace or truncate the file, even though its content is useless as
    // an index.
    EXPECT_EQ(m_tree.read(QStringLiteral("Application Support/com.tessmark.Quorvel/index.sqlite")), garbage);
}

TEST_F(DownloadsIndexStoreTest, ClosedStoreReportsTheClosedConnection)
{
    DownloadsIndexStore store = openStore();
    // The object stays usable after close: the calls below return an error value that names the
    // closed connection.
    store.close();
    const auto closed = DownloadsIndexStoreError::withMessage(DownloadsIndexStoreError::Kind::openDatabase,
                                                              QStringLiteral("连接已关闭。"));
    EXPECT_EQ(store.count(DownloadFileFilter{}).error(), closed);
    EXPECT_EQ(store.page(DownloadFileFilter{}, std::nullopt, 10).error(), closed);
    // An empty snapshot list is refused like any other input, so reconcile does not treat it as
    // nothing to do.
    EXPECT_EQ(store.reconcile({}, at(1)).error(), closed);
    EXPECT_EQ(closed.description(), QStringLiteral("无法打开下载文件索引：连接已关闭。"));
}

TEST_F(DownloadsIndexStoreTest, FiltersBySearchCategoryAndPresence)
{
    DownloadsIndexStore store = openStore();
    // Modification times 1 to 7 are all different, so newest first has exactly one correct order:
    // the reverse of this list.
    ASSERT_TRUE(store
                    .reconcile({snapshot(QStringLiteral("2024/05/Report.PDF"), 1),
                                snapshot(QStringLiteral("2024/05/photo.jpg"), 2, HistoryFileCategory::image),
                                snapshot(QStringLiteral("2024/06/100%.txt"), 3),
                                snapshot(QStringLiteral("1000.txt"), 4), snapshot(QStringLiteral("a_b.txt"), 5),
                                snapshot(QStringLiteral("axb.txt"), 6), snapshot(QStringLiteral("back\\slash"), 7)},
                               at(100))
                    .has_value());
    // Two files vanish: they stay as unavailable rows.
    ASSERT_TRUE(store
                    .reconcile({snapshot(QStringLiteral("2024/05/Report.PDF"), 1),
                                snapshot(QStringLiteral("2024/05/photo.jpg"), 2, HistoryFileCategory::image),
                                snapshot(QStringLiteral("2024/06/100%.txt"), 3),
                                snapshot(QStringLiteral("1000.txt"), 4), snapshot(QStringLiteral("a_b.txt"), 5)},
                               at(200))
                    .has_value());

    // One case of the table below: raw search text, optional category and presence, with the paths
    // that must come back.
    struct Row
    {
        const char* search;
        std::optional<HistoryFileCategory> category;
        DownloadFilePresenceFilter presence;
        QStringList expected; // newest first
    };
    const auto all = DownloadFilePresenceFilter::all;
    // The names come in near-matching pairs to show that search text is literal, not a LIKE
    // pattern. As a pattern, 100% would also match 1000.txt, and a_b would also match axb.txt. The
    // cases also show that surrounding whitespace is ignored, that REPORT.pdf finds Report.PDF,
    // and that folder parts of the path are searched. The text 2024 matches three paths, which the
    // image category narrows to photo.jpg.
    const Row rows[] = {
        {"",
         std::nullopt,
         all,
         {QStringLiteral("back\\slash"), QStringLiteral("axb.txt"), QStringLiteral("a_b.txt"),
          QStringLiteral("1000.txt"), QStringLiteral("2024/06/100%.txt"), QStringLiteral("2024/05/photo.jpg"),
          QStringLiteral("2024/05/Report.PDF")}},
        {"  \n ",
         std::nullopt,
         DownloadFilePresenceFilter::unavailable,
         {QStringLiteral("back\\slash"), QStringLiteral("axb.txt")}},
        {"",
         std::nullopt,
         DownloadFilePresenceFilter::current,
         {QStringLiteral("a_b.txt"), QStringLiteral("1000.txt"), QStringLiteral("2024/06/100%.txt"),
          QStringLiteral("2024/05/photo.jpg"), QStringLiteral("2024/05/Report.PDF")}},
        {" 2024/05 ", std::nullopt, all, {QStringLiteral("2024/05/photo.jpg"), QStringLiteral("2024/05/Report.PDF")}},
        {"REPORT.pdf", std::nullopt, all, {QStringLiteral("2024/05/Report.PDF")}},
        {"100%", std::nullopt, all, {QStringLiteral("2024/06/100%.txt")}},
        {"a_b", std::nullopt, all, {QStringLiteral("a_b.txt")}},
        {"k\\s", std::nullopt, all, {QStringLiteral("back\\slash")}},
        {"2024", HistoryFileCategory::image, all, {QStringLiteral("2024/05/photo.jpg")}},
        {"", HistoryFileCategory::archive, all, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search);
        DownloadFileFilter query = filter(row.presence);
        query.searchText = QString::fromUtf8(row.search);
        query.category = row.category;
        // count and the page total must agree for the same filter. The limit of 50 exceeds the
        // seven rows, so no next cursor may appear.
        EXPECT_EQ(store.count(query), row.expected.size());
        const auto page = store.page(query, std::nullopt, 50);
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(pathsOf(page->records), row.expected);
        EXPECT_EQ(page->totalCount, row.expected.size());
        EXPECT_FALSE(page->nextCursor.has_value());
    }
}

TEST_F(DownloadsIndexStoreTest, OldestFirstPagesVisitDatedFilesThenUndatedOnes)
{
    DownloadsIndexStore store = openStore();
    // The snapshots are given in an order that differs from the expected one, so insertion order
    // cannot pass for sorting.
    ASSERT_TRUE(store
                    .reconcile({snapshot(QStringLiteral("undated")), snapshot(QStringLiteral("two"), 2),
                                snapshot(QStringLiteral("one"), 1)},
                               at(100))
                    .has_value());
    const DownloadFileFilter query =
        filter(DownloadFilePresenceFilter::current, DownloadFileModificationSortOrder::oldestFirst);

    const auto first = store.page(query, std::nullopt, 1);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(pathsOf(first->records), QStringList{QStringLiteral("one")});
    EXPECT_EQ(first->totalCount, 3);
    // The cursor carries the date and id of the last record on the page; the id is what separates
    // files with equal dates.
    EXPECT_EQ(first->nextCursor, (DownloadFileCursor{at(1), first->records[0].id}));

    const auto second = store.page(query, first->nextCursor, 1);
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(pathsOf(second->records), QStringList{QStringLiteral("two")});
    EXPECT_EQ(second->nextCursor, (DownloadFileCursor{at(2), second->records[0].id}));

    const auto third = store.page(query, second->nextCursor, 1);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(pathsOf(third->records), QStringList{QStringLiteral("undated")});
    // This page is full, one record at limit 1, yet has no cursor. A cursor therefore means that
    // more rows follow, not that the limit was reached.
    EXPECT_FALSE(third->nextCursor.has_value());
    // The total covers the whole filter and does not shrink as the cursor advances.
    EXPECT_EQ(third->totalCount, 3);
}

// Ten files: four share the date 50, four have no date, and one lies on each side of the shared
// date. Small pages then have to break inside a run of ties and inside the undated run, where the
// date alone cannot tell where to resume.
TEST_F(DownloadsIndexStoreTest, PagingContinuesThroughEqualDatesAndUndatedFilesInBothOrders)
{
    DownloadsIndexStore store = openStore();
    QList<DownloadFileSnapshot> snapshots;
    for (int i = 0; i < 4; ++i)
        snapshots.append(snapshot(QStringLiteral("same-%1").arg(i), 50));
    for (int i = 0; i < 4; ++i)
        snapshots.append(snapshot(QStringLiteral("undated-%1").arg(i)));
    snapshots.append(snapshot(QStringLiteral("newest"), 90));
    snapshots.append(snapshot(QStringLiteral("oldest"), 10));
    ASSERT_TRUE(store.reconcile(snapshots, at(100)).has_value());

    for (const auto order :
         {DownloadFileModificationSortOrder::newestFirst, DownloadFileModificationSortOrder::oldestFirst}) {
        SCOPED_TRACE(rawValue(order).toStdString());
        const DownloadFileFilter query = filter(DownloadFilePresenceFilter::all, order);
        // One page large enough for all rows serves as the reference order that the paged walks
        // must reproduce.
        const auto whole = store.page(query, std::nullopt, 500);
        ASSERT_TRUE(whole.has_value());
        ASSERT_EQ(whole->records.size(), 10);
        // Dated files in date order (ties by id), undated ones last, in id order of the direction.
        const QStringList expected = pathsOf(whole->records);
        EXPECT_EQ(expected.front(), order == DownloadFileModificationSortOrder::newestFirst ? QStringLiteral("newest")
                                                                                            : QStringLiteral("oldest"));
        // The six dated files fill positions 0 to 5, so the undated ones must be at 6 to 9 in both
        // directions.
        for (int i = 6; i < 10; ++i)
            EXPECT_TRUE(expected[i].startsWith(QStringLiteral("undated-")));
        for (int i = 7; i < 10; ++i) {
            // Ids are compared as uppercase text without braces, so the order checked is that of
            // the text form and not QUuid's own comparison.
            const QString previous = whole->records[i - 1].id.toString(QUuid::WithoutBraces).toUpper();
            const QString current = whole->records[i].id.toString(QUuid::WithoutBraces).toUpper();
            // Ids must rise for oldest first and fall for newest first. Comparing the two booleans
            // covers both directions in one line.
            EXPECT_EQ(previous < current, order == DownloadFileModificationSortOrder::oldestFirst);
        }
        // With newest first and limit 3, the first page holds newest and two of the four files
        // dated 50, so its cursor points into the middle of the ties. Limit 1 puts a break after
        // each record.
        for (const int limit : {1, 2, 3})
            EXPECT_EQ(allPages(store, query, limit), expected) << "limit " << limit;
    }
}

TEST_F(DownloadsIndexStoreTest, LimitIsClampedToOneThroughFiveHundred)
{
    DownloadsIndexStore store = openStore();
    QList<DownloadFileSnapshot> snapshots;
    // File f0 is the oldest and f501 the newest. 502 files are two more than the largest page.
    for (int i = 0; i < 502; ++i)
        snapshots.append(snapshot(QStringLiteral("f%1").arg(i), i));
    ASSERT_TRUE(store.reconcile(snapshots, at(1000)).has_value());
    const DownloadFileFilter query = filter(DownloadFilePresenceFilter::current);

    // A limit of 0 is raised to 1, so the page still makes progress and returns a usable cursor.
    const auto tiny = store.page(query, std::nullopt, 0);
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(tiny->records.size(), 1);
    EXPECT_TRUE(tiny->nextCursor.has_value());
    const auto huge = store.page(query, std::nullopt, 10000);
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->records.size(), 500);
    EXPECT_EQ(huge->totalCount, 502);
    const auto rest = store.page(query, huge->nextCursor, 10000);
    ASSERT_TRUE(rest.has_value());
    // The first 500 records run from f501 down to f2, which leaves f1 and f0 for the following
    // page.
    EXPECT_EQ(pathsOf(rest->records), (QStringList{QStringLiteral("f1"), QStringLiteral("f0")}));
    EXPECT_FALSE(rest->nextCursor.has_value());
}

TEST_F(DownloadsIndexStoreTest, RecordsReadBackExactlyAsWritten)
{
    DownloadsIndexStore store = openStore();
    DownloadFileSnapshot file = snapshot(QStringLiteral("Day 2024-05-03/报告 (1).pdf"), 1714723200);
    // Replaces the whole-second date passed above with one that has 987 milliseconds, so a store
    // that rounded to seconds would fail the comparison below.
    file.modificationDate = QDateTime::fromMSecsSinceEpoch(1714723200987, QTimeZone::utc());
    file.creationDate = QDateTime::fromMSecsSinceEpoch(1714720000001, QTimeZone::utc());
    file.size = std::numeric_limits<quint64>::max(); // stored capped at the largest signed value
    file.fileCategory = HistoryFileCategory::diskImage;
    const QDateTime observed = QDateTime::fromMSecsSinceEpoch(1714800000123, QTimeZone::utc());
    ASSERT_TRUE(store.reconcile({file}, observed).has_value());

    const auto page = store.page(filter(DownloadFilePresenceFilter::all), std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 1);
    const IndexedDownloadFile& row = page->records.front();
    EXPECT_FALSE(row.id.isNull());
    EXPECT_EQ(row.fileSystemIdentity, file.fileSystemIdentity);
    EXPECT_EQ(row.relativePath, file.relativePath);
    EXPECT_EQ(row.fileName, QStringLiteral("报告 (1).pdf"));
    // SQLite integers are signed 64-bit, so 18446744073709551615 comes back as
    // 9223372036854775807.
    EXPECT_EQ(row.size, quint64(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(row.creationDate, file.creationDate);
    EXPECT_EQ(row.modificationDate, file.modificationDate);
    EXPECT_EQ(row.fileCategory, HistoryFileCategory::diskImage);
    EXPECT_FALSE(row.isPackage);
    // The file has been seen by a single reconcile, so first and last sighting are both that
    // observation time.
    EXPECT_EQ(row.firstSeenAt, observed);
    EXPECT_EQ(row.lastSeenAt, observed);
    EXPECT_TRUE(row.isPresent);
    EXPECT_FALSE(row.unavailableSince.has_value());
}

TEST_F(DownloadsIndexStoreTest, UndecodableRowsFailEveryPageThatReachesThem)
{
    DownloadsIndexStore store = openStore();
    ASSERT_TRUE(store.reconcile({snapshot(QStringLiteral("good"), 5)}, at(100)).has_value());
    struct Row
    {
        const char* id;
        const char* category;
    };
    // Each case breaks one field only. The first has a malformed id with a valid category; the
    // second has a well-formed id, but its category starts with a capital letter, so category
    // matching is case-sensitive.
    for (const Row row : {Row{"not-a-uuid", "document"}, Row{"6F1C2E0A-1111-4222-8333-944445555666", "Document"}}) {
        SCOPED_TRACE(row.id);
        // Removes the row left by the previous case, so the table holds one good and one bad row
        // each time. In the first case it deletes nothing.
        rawExecute(QStringLiteral("DELETE FROM indexed_files WHERE relative_path = 'bad';"));
        // The insert names no columns, so its fourteen values must match the table's column count
        // and order. A change to the schema has to be mirrored here.
        rawExecute(QStringLiteral("INSERT INTO indexed_files VALUES ('%1', 'v2:x:1', 'bad', 'bad', 1, NULL, 1, '%2', "
                                  "1, 0, 1, 1, 1, NULL);")
                       .arg(QString::fromUtf8(row.id), QString::fromUtf8(row.category)));
        const auto page = store.page(filter(DownloadFilePresenceFilter::all), std::nullopt, 10);
        // The good row is not returned on its own: one undecodable record fails the whole page.
        ASSERT_FALSE(page.has_value());
        EXPECT_EQ(page.error(), DownloadsIndexStoreError::invalidRecord());
        EXPECT_EQ(page.error().description(), QStringLiteral("下载文件索引中包含无法解析的记录。"));
        // Counting still succeeds and includes the bad row, so a total can be available for a
        // filter whose page fails.
        EXPECT_EQ(store.count(filter(DownloadFilePresenceFilter::all)), 2);
    }
}

} // namespace
} // namespace quorvel
