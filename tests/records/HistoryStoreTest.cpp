/*
 * Runs a real HistoryStore on an SQLite file in a temporary tree and checks what it returns, what
 * lands in the file and what a failure leaves behind. The fixture opens the store and, where
 * needed, a second SQLite connection to the same file, used to read stored text or plant triggers
 * and odd rows. Records are built from small numbered ids and instants, inserted, then read back
 * in pages, each page's cursor going into the next call. Results come newest first, the larger id
 * winning a tie. Filing intents stay apart from the history until a settlement swaps them for
 * records.
 */
#include "records/HistoryStore.h"
#include "records/SqliteSearchPattern.h"

#include "HistoryTestValues.h"
#include "support/TemporaryTree.h"

#include <QFile>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Kind = HistoryStoreError::Kind;

using test::utc;
using test::uuid;

// The category is passed as nullopt, so it follows from the file name: a .png counts as an image
// in the category filters below. Both paths contain the name, and the destination contains "Day
// 2024-05-03", so a search for "Day 2024" matches records made here whatever their name.
OperationRecord makeRecord(QUuid id, qint64 unixMilliseconds, const QString& name = QStringLiteral("file.zip"),
                           bool succeeded = true, std::optional<QString> error = std::nullopt)
{
    return OperationRecord(id, name, QStringLiteral("/home/u/Downloads/") + name,
                           QStringLiteral("/home/u/Downloads/Day 2024-05-03/") + name, utc(unixMilliseconds), succeeded,
                           std::move(error), std::nullopt, HistoryOperationTrigger::automaticDownload,
                           HistoryOperationKind::fileMove);
}

// Keeps the order of the records, so comparing with a literal list checks sorting as well as
// content.
QStringList names(const QList<OperationRecord>& records)
{
    QStringList result;
    for (const OperationRecord& record : records)
        result.append(record.fileName);
    return result;
}

// GoogleTest builds a new fixture object for each test, so each test has its own tree and
// database. The support folder is not made here: openOrFail() relies on HistoryStore::open to
// create it, while a test that starts with raw() must create it first.
class HistoryStoreTest : public ::testing::Test
{
protected:
    QString databasePath() const { return m_tree.path(QStringLiteral("support/quorvel-history.sqlite")); }

    // The ASSERT_ macros work only in functions returning void, so a failed open is reported with
    // ADD_FAILURE, which adds the store's own error text to the test output.
    HistoryStore openOrFail()
    {
        auto store = HistoryStore::open(databasePath());
        if (!store)
            ADD_FAILURE() << store.error().description().toStdString();
        return std::move(*store);
    }

    // A second, raw connection to inspect or damage the database behind the store's back.
    SqliteConnection raw()
    {
        auto connection = SqliteConnection::open(databasePath());
        EXPECT_TRUE(connection.has_value());
        return std::move(*connection);
    }

    // Returns the first column of the first row as text. Each call opens and drops its own
    // connection, so the answer comes from what is committed in the file and not from state held
    // by the store's connection.
    QString scalar(const QString& sql)
    {
        SqliteConnection connection = raw();
        auto statement = connection.prepare(sql);
        EXPECT_TRUE(statement.has_value()) << sql.toStdString();
        auto row = statement->step();
        // Two checks in one: the step itself succeeded, and it arrived at a row. A query without
        // results fails here.
        EXPECT_TRUE(row && *row);
        return statement->columnText(0);
    }

    // Walks the history as a caller would, feeding nextCursor back until a page comes without one.
    // If a page fails, the records gathered so far are returned, so the caller's comparison
    // usually fails too and not just the check in here.
    QList<OperationRecord> allPages(HistoryStore& store, const HistoryFilter& filter, int limit)
    {
        QList<OperationRecord> all;
        std::optional<HistoryCursor> cursor;
        // The bound ends the loop if a cursor keeps coming back. The longest walk in these tests
        // is 50 records at one per page, far below 1000.
        for (int guard = 0; guard < 1000; ++guard) {
            auto page = store.page(filter, cursor, limit);
            EXPECT_TRUE(page.has_value());
            if (!page)
                break;
            all.append(page->records);
            cursor = page->nextCursor;
            if (!cursor)
                break;
        }
        return all;
    }

    test::TemporaryTree m_tree;
};

TEST_F(HistoryStoreTest, CreatesTheSchemaInWalModeAndStartsEmpty)
{
    HistoryStore store = openOrFail();
    EXPECT_EQ(store.databasePath(), databasePath());
    auto page = store.page(HistoryFilter{}, std::nullopt, 50);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->records.isEmpty());
    EXPECT_FALSE(page->nextCursor.has_value());
    EXPECT_EQ(page->totalCount, 0);

    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version;")), QStringLiteral("4"));
    // WAL mode is recorded in the database file itself, so a fresh connection can see that the
    // store switched it on.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));
    // The inner query sorts the names before they are joined, which makes the text comparable. The
    // names ending in _config, _data, _docsize and _idx are tables that SQLite's FTS5 creates by
    // itself for history_search. There is no _content table among them, so the index keeps no copy
    // of the indexed text. A schema change that adds or drops an object with this prefix must
    // update the list.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE "
                                    "name LIKE 'history%' ORDER BY name);")),
              QStringLiteral("history_records,history_records_category_time,history_records_outcome_time,"
                             "history_records_time,history_search,history_search_config,history_search_data,"
                             "history_search_delete,history_search_docsize,history_search_idx,"
                             "history_search_insert,history_search_update,history_totals,history_totals_delete,"
                             "history_totals_insert"));
}

TEST_F(HistoryStoreTest, StoresEveryFieldAndSurvivesReopening)
{
    // The id is given in lower case and the category is left open; the checks below show the id
    // stored in upper case and the category filled in as document.
    const OperationRecord failed(QUuid::fromString(u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
                                 QStringLiteral("报告 ü.pdf"), QStringLiteral("/d/报告 ü.pdf"),
                                 QStringLiteral("/d/Day 2024-05-03/报告 ü.pdf"), utc(1'714'730'400'123), false,
                                 QStringLiteral("无法移动文件：权限不足"), std::nullopt,
                                 HistoryOperationTrigger::manualDeep, HistoryOperationKind::fileMove);
    // Made one millisecond after the failed record, so it must come first when read back. Its
    // category is given explicitly, unlike that of the other record.
    const OperationRecord migration(uuid(7), QStringLiteral("Day 2024-04-01"), QStringLiteral("/d/Day 2024-04-01"),
                                    QStringLiteral("/d/Month 2024-04/Day 2024-04-01"), utc(1'714'730'400'124), true,
                                    std::nullopt, HistoryFileCategory::other,
                                    HistoryOperationTrigger::scheduledMigration,
                                    HistoryOperationKind::managedFolderMigration);
    {
        // The block destroys this store before the next one opens, so the values compared below
        // have been through the file.
        HistoryStore store = openOrFail();
        ASSERT_TRUE(store.insert(failed, false));
        ASSERT_TRUE(store.insert(migration, false));
    }
    HistoryStore reopened = openOrFail();
    auto page = reopened.page(HistoryFilter{}, std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 2);
    EXPECT_EQ(page->records[0], migration);
    EXPECT_EQ(page->records[1], failed);
    EXPECT_EQ(page->records[1].fileCategory, HistoryFileCategory::document);

    // Instants are stored as seconds with a fraction: 1714730400123 ms becomes 1714730400.123.
    // Trigger and category are stored as words, so renaming one of those words would make existing
    // rows unreadable.
    EXPECT_EQ(scalar(QStringLiteral("SELECT id || '|' || performed_at || '|' || classifier_version || '|' || "
                                    "trigger || '|' || file_category FROM history_records WHERE succeeded = 0;")),
              QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301|1714730400.123|1|manual_deep|document"));
    // typeof tells a real NULL from an empty string, which would look the same when read as text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(error_message) FROM history_records WHERE succeeded = 1;")),
              QStringLiteral("null"));
}

// Keyset paging continues after the last record seen instead of counting an offset. The sort key
// must therefore be unique, which the instant alone is not; the id completes it.
TEST_F(HistoryStoreTest, KeysetPagingOrdersTiesByIdAndNeverRepeatsOrSkips)
{
    HistoryStore store = openOrFail();
    // Three records at one instant: the two largest ids come first.
    ASSERT_TRUE(store.insert(makeRecord(uuid(0xA), 5000, QStringLiteral("a")), false));
    // Inserted in the order a, c, b, so neither insertion order nor its reverse gives the expected
    // c, b, a.
    ASSERT_TRUE(store.insert(makeRecord(uuid(0xC), 5000, QStringLiteral("c")), false));
    ASSERT_TRUE(store.insert(makeRecord(uuid(0xB), 5000, QStringLiteral("b")), false));
    auto first = store.page(HistoryFilter{}, std::nullopt, 2);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(names(first->records), (QStringList{QStringLiteral("c"), QStringLiteral("b")}));
    ASSERT_TRUE(first->nextCursor.has_value());
    // The cursor names the last record handed out, b, and not the first one still to come. The
    // next page starts strictly after it and so holds only a.
    EXPECT_EQ(first->nextCursor->id, uuid(0xB));
    EXPECT_EQ(first->nextCursor->performedAt(), utc(5000));
    auto second = store.page(HistoryFilter{}, first->nextCursor, 2);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(names(second->records), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(second->nextCursor.has_value());
    // The total counts the records that match the filter, not those left after the cursor: it is
    // still 3 on a page with one record.
    EXPECT_EQ(second->totalCount, 3);

    // Many ties across page boundaries, inserted out of order.
    QList<OperationRecord> batch;
    // Since 47 is prime, i * 37 % 47 takes each value from 0 to 46 once, giving distinct but
    // shuffled ids: i = 1 gives 0x125, i = 2 gives 0x11B. The instants cycle through 0, 1000, 2000
    // and 3000 ms, so eleven or twelve records share each one.
    for (int i = 0; i < 47; ++i)
        batch.append(makeRecord(uuid(0x100 + (i * 37) % 47), 1000 * (i % 4), QStringLiteral("t%1").arg(i)));
    ASSERT_TRUE(store.append(batch));
    // The 47 records join the 3 from above. Limit 1 puts a page boundary after each record, 3
    // leaves a short last page of two, 5 divides 50 evenly so a full page must still end the walk,
    // and 50 fits it all on one page.
    for (int limit : {1, 3, 5, 50}) {
        SCOPED_TRACE(limit);
        const QList<OperationRecord> walked = allPages(store, HistoryFilter{}, limit);
        ASSERT_EQ(walked.size(), 50);
        QSet<QUuid> seen;
        for (qsizetype i = 0; i < walked.size(); ++i) {
            seen.insert(walked[i].id);
            if (i > 0) {
                const OperationRecord& a = walked[i - 1];
                const OperationRecord& b = walked[i];
                // Each neighbouring pair must be strictly descending by instant, then by the text
                // of the id. The text is compared because that is the form the database sorts.
                EXPECT_TRUE(a.performedAt > b.performedAt ||
                            (a.performedAt == b.performedAt && a.idText() > b.idText()));
            }
        }
        // The set drops duplicates, so 50 records walked with 50 distinct ids means that none was
        // repeated and none was skipped.
        EXPECT_EQ(seen.size(), 50);
    }
}

// QDateTime stops at milliseconds, while the stored number can be finer. A cursor rounded to
// 1000.000 after the first row would make the next page look below the other three and lose them,
// so the cursor has to carry the stored number.
TEST_F(HistoryStoreTest, PagingFollowsStoredInstantsFinerThanAMillisecond)
{
    HistoryStore store = openOrFail();
    {
        // Rows of another writer, all within one millisecond.
        SqliteConnection connection = raw();
        // Each %1 in the statement is replaced by i, giving f1 at 1000.00011 up to f4 at
        // 1000.00014. The INSERT names no columns, so its values must follow the column order of
        // the table.
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(connection.execute(
                QStringLiteral("INSERT INTO history_records VALUES ('00000000-0000-0000-0000-00000000000%1', 'f%1', "
                               "'/a', '/b', 1000.0001%1, 1, NULL, 'other', 1, 'automatic_download', 'file_move');")
                    .arg(i)));
        }
    }
    EXPECT_EQ(names(allPages(store, HistoryFilter{}, 1)),
              (QStringList{QStringLiteral("f4"), QStringLiteral("f3"), QStringLiteral("f2"), QStringLiteral("f1")}));
}

// A page holds between 1 and 500 records whatever is asked for. Zero and negative limits are
// raised to 1 and do not count as errors.
TEST_F(HistoryStoreTest, PageLimitsAreClamped)
{
    HistoryStore store = openOrFail();
    QList<OperationRecord> records;
    // 502 records are more than the largest page can hold, so even the pages of 500 must report a
    // further cursor.
    for (int i = 0; i < 502; ++i)
        records.append(makeRecord(uuid(i + 1), i * 10));
    ASSERT_TRUE(store.append(records));
    for (auto [asked, expected] : {std::pair{0, 1}, {-5, 1}, {10000, 500}, {500, 500}}) {
        SCOPED_TRACE(asked);
        auto page = store.page(HistoryFilter{}, std::nullopt, asked);
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->records.size(), expected);
        EXPECT_TRUE(page->nextCursor.has_value());
        EXPECT_EQ(page->totalCount, 502);
    }
}

TEST_F(HistoryStoreTest, SearchEscapesWildcardsAndCombinesWithFilters)
{
    HistoryStore store = openOrFail();
    int next = 1;
    // Each record gets the next id and an instant one second later, so the expected lists below
    // run in the opposite order to these calls.
    const auto add = [&](const QString& name, bool succeeded = true, std::optional<QString> error = std::nullopt) {
        ASSERT_TRUE(store.insert(makeRecord(uuid(next), next * 1000, name, succeeded, std::move(error)), false));
        ++next;
    };
    // The names come in pairs that differ only where a wildcard could match: an unescaped "100%"
    // would also find 1000.txt, and an unescaped "a_b" would also find axb.png.
    add(QStringLiteral("100%.txt"));
    add(QStringLiteral("1000.txt"));
    add(QStringLiteral("a_b.png"));
    add(QStringLiteral("axb.png"));
    // The backslash is the escape character of the pattern, so it needs escaping itself before it
    // can be searched for.
    add(QStringLiteral("back\\slash.mp3"));
    add(QStringLiteral("Report.PDF"), false, QStringLiteral("Permission Denied"));
    add(QStringLiteral("Äpfel.txt"));
    add(QStringLiteral("setup.dmg"), false, QStringLiteral("磁盘已满"));

    struct Row
    {
        QString search;
        HistoryOutcomeFilter outcome;
        std::optional<HistoryFileCategory> category;
        QStringList expected; // newest first
    };
    // The search looks at the name, the paths and the error text: "DENIED" is found only in an
    // error message and "Day 2024" only in a destination path. Text of nothing but spaces means no
    // search at all, leaving outcome and category to decide. The three conditions must hold
    // together.
    const Row rows[] = {
        {QStringLiteral("100%"), HistoryOutcomeFilter::all, std::nullopt, {QStringLiteral("100%.txt")}},
        {QStringLiteral("a_b"), HistoryOutcomeFilter::all, std::nullopt, {QStringLiteral("a_b.png")}},
        {QStringLiteral("\\"), HistoryOutcomeFilter::all, std::nullopt, {QStringLiteral("back\\slash.mp3")}},
        {QStringLiteral("  report \n"), HistoryOutcomeFilter::all, std::nullopt, {QStringLiteral("Report.PDF")}},
        {QStringLiteral("DENIED"), HistoryOutcomeFilter::all, std::nullopt, {QStringLiteral("Report.PDF")}},
        {QStringLiteral("磁盘"), HistoryOutcomeFilter::all, std::nullopt, {QStringLiteral("setup.dmg")}},
        // LOWER() in the database folds ASCII only: a stored "Ä" is found as typed, not lower-cased.
        {QStringLiteral("äpfel"), HistoryOutcomeFilter::all, std::nullopt, {}},
        {QStringLiteral("' OR 1=1 --"), HistoryOutcomeFilter::all, std::nullopt, {}},
        {QStringLiteral("Day 2024"),
         HistoryOutcomeFilter::failed,
         std::nullopt,
         {QStringLiteral("setup.dmg"), QStringLiteral("Report.PDF")}},
        {QStringLiteral("   "),
         HistoryOutcomeFilter::succeeded,
         HistoryFileCategory::image,
         {QStringLiteral("axb.png"), QStringLiteral("a_b.png")}},
        {QString(), HistoryOutcomeFilter::failed, HistoryFileCategory::diskImage, {QStringLiteral("setup.dmg")}},
        {QStringLiteral(".txt"),
         HistoryOutcomeFilter::all,
         HistoryFileCategory::document,
         {QStringLiteral("Äpfel.txt"), QStringLiteral("1000.txt"), QStringLiteral("100%.txt")}},
        {QStringLiteral(".txt"), HistoryOutcomeFilter::failed, HistoryFileCategory::document, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search.toStdString() + " / " + rawValue(row.outcome).toStdString());
        const HistoryFilter filter{row.search, row.outcome, row.category};
        // A limit of 2 makes longer results span pages, so the filter has to be applied again
        // along with the cursor.
        const QList<OperationRecord> walked = allPages(store, filter, 2);
        EXPECT_EQ(names(walked), row.expected);
        // count() must agree with the walk, since both answer for the same filter.
        EXPECT_EQ(store.count(filter), row.expected.size());
    }
    // Traced: the blanks are trimmed, A becomes a, then the backslash, the percent sign and the
    // underscore each get a backslash in front, and a bare percent sign is put at either end so
    // that the text may stand anywhere.
    EXPECT_EQ(sqliteContainsPattern(QStringLiteral(" A\\%_b ")), QStringLiteral("%a\\\\\\%\\_b%"));
    // Blank text gives no pattern instead of "%%", so a caller can leave the search condition out.
    EXPECT_FALSE(sqliteContainsPattern(QStringLiteral("  ")));
}

// The second argument of insert() decides what happens when the id exists: true keeps the stored
// row and still reports success, false replaces it.
TEST_F(HistoryStoreTest, ReplaceIgnoreAndRepeatedLegacyImport)
{
    HistoryStore store = openOrFail();
    const OperationRecord original = makeRecord(uuid(1), 1000, QStringLiteral("first.zip"));
    ASSERT_TRUE(store.insert(original, false));
    OperationRecord changed = original;
    changed.fileName = QStringLiteral("second.zip");
    ASSERT_TRUE(store.insert(changed, true));
    EXPECT_EQ(store.page(HistoryFilter{}, std::nullopt, 5)->records, QList<OperationRecord>{original});
    ASSERT_TRUE(store.insert(changed, false));
    EXPECT_EQ(store.page(HistoryFilter{}, std::nullopt, 5)->records, QList<OperationRecord>{changed});

    // The first record reuses id 1 with a later instant, so it would move to the top if an import
    // ever replaced a row. The second one is new.
    const QList<OperationRecord> legacy = {makeRecord(uuid(1), 9000, QStringLiteral("legacy-dup.zip")),
                                           makeRecord(uuid(2), 2000, QStringLiteral("legacy.zip"))};
    // Importing the same list again must change nothing, so an import can be repeated at each
    // start.
    for (int start = 0; start < 3; ++start)
        ASSERT_TRUE(store.importLegacyRecords(legacy));
    ASSERT_TRUE(store.importLegacyRecords({}));
    const auto page = store.page(HistoryFilter{}, std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->totalCount, 2);
    EXPECT_EQ(page->records[0].fileName, QStringLiteral("legacy.zip"));
    // makeRecord() set automaticDownload; the import overwrites that with legacyImport for the
    // rows it adds.
    EXPECT_EQ(page->records[0].trigger, HistoryOperationTrigger::legacyImport);
    EXPECT_EQ(page->records[1], changed); // the existing row is kept, trigger and all
}

// A batch is written whole or not at all, both by append() and by importLegacyRecords().
TEST_F(HistoryStoreTest, FailedBatchLeavesNoRowOfIt)
{
    HistoryStore store = openOrFail();
    ASSERT_TRUE(store.insert(makeRecord(uuid(1), 1000, QStringLiteral("before.zip")), false));
    {
        SqliteConnection connection = raw();
        // A trigger belongs to the database and not to the connection that created it, so it also
        // fires for the store's inserts.
        ASSERT_TRUE(connection.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON history_records WHEN NEW.file_name = 'boom' "
                           "BEGIN SELECT RAISE(ABORT, 'boom refused'); END;")));
    }
    // The refused record stands in the middle: the row before it has already been inserted and
    // must be undone, and the one after it must not be reached.
    const QList<OperationRecord> batch = {makeRecord(uuid(2), 2000, QStringLiteral("ok.zip")),
                                          makeRecord(uuid(3), 3000, QStringLiteral("boom")),
                                          makeRecord(uuid(4), 4000, QStringLiteral("never.zip"))};
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy);
        auto result = legacy ? store.importLegacyRecords(batch) : store.append(batch);
        ASSERT_FALSE(result.has_value());
        // The refusal comes when the statement runs, hence the kind step and not prepare or bind.
        // The text given to RAISE arrives unchanged at the end of the description.
        EXPECT_EQ(result.error().kind, Kind::step);
        EXPECT_EQ(result.error().description(), QStringLiteral("无法读取或写入整理历史：boom refused"));
        EXPECT_EQ(names(store.page(HistoryFilter{}, std::nullopt, 10)->records),
                  QStringList{QStringLiteral("before.zip")});
    }
    // The single insert fails the same way and leaves the database unchanged; the store stays usable.
    EXPECT_FALSE(store.insert(batch[1], false).has_value());
    // The record that was undone above can now be stored. Together with before.zip that makes 2,
    // which also shows that the failures left no trace of it.
    ASSERT_TRUE(store.append({batch[0]}));
    EXPECT_EQ(store.count(HistoryFilter{}), 2);
}

TEST_F(HistoryStoreTest, UnreadableRowsFailOnlyThePagesThatReachThem)
{
    HistoryStore store = openOrFail();
    ASSERT_TRUE(store.insert(makeRecord(uuid(1), 1000, QStringLiteral("old.zip")), false));
    ASSERT_TRUE(store.insert(makeRecord(uuid(3), 3000, QStringLiteral("new.zip")), false));
    {
        SqliteConnection connection = raw();
        // The row is valid for SQLite but has a trigger word the store does not know. Its instant,
        // 2.0 seconds, puts it between old.zip and new.zip.
        ASSERT_TRUE(connection.execute(QStringLiteral(
            "INSERT INTO history_records VALUES ('00000000-0000-0000-0000-000000000002', 'odd.zip', '/a', '/b', "
            "2.0, 1, NULL, 'archive', 1, 'bogus_trigger', 'file_move');")));
    }
    // The row is reached as the extra row of the first page already.
    auto failing = store.page(HistoryFilter{}, std::nullopt, 1);
    // Only new.zip was asked for, but the store reads one row more than the limit to learn whether
    // another page follows. That extra row cannot be parsed, so the whole page fails.
    ASSERT_FALSE(failing.has_value());
    EXPECT_EQ(failing.error().kind, Kind::invalidRecord);
    EXPECT_EQ(failing.error().description(), QStringLiteral("整理历史中包含无法解析的记录。"));
    // This cursor is the place of new.zip, 3.0 seconds and id 3, so the unreadable row is the
    // first one after it.
    EXPECT_FALSE(store.page(HistoryFilter{}, HistoryCursor{3.0, uuid(3)}, 10).has_value());
    // A filter that never reaches the row still works.
    auto filtered =
        store.page(HistoryFilter{QStringLiteral("old"), HistoryOutcomeFilter::all, std::nullopt}, std::nullopt, 10);
    ASSERT_TRUE(filtered.has_value());
    EXPECT_EQ(names(filtered->records), QStringList{QStringLiteral("old.zip")});
}

TEST_F(HistoryStoreTest, RefusesNewerSchemasAndFilesThatAreNotDatabases)
{
    m_tree.makeDirectory(QStringLiteral("support"));
    {
        // The block closes the connection before the bytes are read, so the snapshot is of a file
        // that nobody has open.
        SqliteConnection connection = raw();
        // Version 5 is one above the schema version 4 that the store writes, the smallest step
        // that must be refused.
        ASSERT_TRUE(connection.execute(QStringLiteral("CREATE TABLE future (x); PRAGMA user_version = 5;")));
    }
    const QByteArray newer = m_tree.read(QStringLiteral("support/quorvel-history.sqlite"));
    auto refused = HistoryStore::open(databasePath());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, Kind::unsupportedSchema);
    EXPECT_EQ(refused.error().version, 5);
    EXPECT_EQ(refused.error().description(), QStringLiteral("整理历史数据库版本 5 高于当前应用支持的版本。"));
    // Turning on WAL changes the header of the file. Equal bytes therefore show that the version
    // was checked before that switch; moving the switch earlier would break this.
    EXPECT_EQ(m_tree.read(QStringLiteral("support/quorvel-history.sqlite")), newer); // not even the journal mode
    EXPECT_FALSE(m_tree.exists(QStringLiteral("support/quorvel-history.sqlite-wal")));

    const QByteArray text = QByteArray("just some text, definitely not SQLite\n").repeated(200);
    const QString notDatabase = m_tree.writeFile(QStringLiteral("other/quorvel-history.sqlite"), text);
    auto broken = HistoryStore::open(notDatabase);
    ASSERT_FALSE(broken.has_value());
    // Reading the version is the first access to the file.
    EXPECT_EQ(broken.error().description(), QStringLiteral("无法读取或写入整理历史：file is not a database"));
    EXPECT_EQ(m_tree.read(QStringLiteral("other/quorvel-history.sqlite")), text);

    // A folder cannot be opened as a database file, so this fails on opening and not on the first
    // read. Only the fixed start of the text is compared, because the rest is SQLite's message.
    auto unopenable = HistoryStore::open(m_tree.makeDirectory(QStringLiteral("folder.sqlite")));
    ASSERT_FALSE(unopenable.has_value());
    EXPECT_EQ(unopenable.error().kind, Kind::openDatabase);
    EXPECT_TRUE(unopenable.error().description().startsWith(QStringLiteral("无法打开整理历史数据库：")));
}

// After close() the calls return an error value of the kind openDatabase instead of reaching for
// the connection. Whole errors are compared, so kind and message must both fit.
TEST_F(HistoryStoreTest, ClosedStoreFailsEveryCallWithTheClosedText)
{
    HistoryStore store = openOrFail();
    store.close();
    const HistoryStoreError closed(Kind::openDatabase, QStringLiteral("连接已关闭。"));
    EXPECT_EQ(store.insert(makeRecord(uuid(1), 1), false).error(), closed);
    EXPECT_EQ(store.append({makeRecord(uuid(1), 1)}).error(), closed);
    EXPECT_EQ(store.count(HistoryFilter{}).error(), closed);
    EXPECT_EQ(store.page(HistoryFilter{}, std::nullopt, 5).error(), closed);
    EXPECT_EQ(closed.description(), QStringLiteral("无法打开整理历史数据库：连接已关闭。"));
}

TEST(HistoryStoreErrorTest, DescriptionsCarryTheFixedTextsAndTheDatabaseMessage)
{
    const QString message = QStringLiteral("disk I/O error");
    EXPECT_EQ(HistoryStoreError(Kind::execute, message).description(),
              QStringLiteral("无法更新整理历史数据库：disk I/O error"));
    EXPECT_EQ(HistoryStoreError(Kind::prepare, message).description(),
              QStringLiteral("无法准备整理历史查询：disk I/O error"));
    EXPECT_EQ(HistoryStoreError(Kind::bind, message).description(),
              QStringLiteral("无法绑定整理历史查询参数：disk I/O error"));
    // For this kind the text is built from the version and not from the message, which is left
    // empty here.
    EXPECT_EQ(HistoryStoreError(Kind::unsupportedSchema, {}, 17).description(),
              QStringLiteral("整理历史数据库版本 17 高于当前应用支持的版本。"));
}

// --- Filing intents ------------------------------------------------------------------------------

FilingIntent makeIntent(QUuid id, const QString& name)
{
    // Source and destination folder match the paths that makeRecord() builds, so an intent and a
    // record with the same id and name describe the same move.
    return FilingIntent{id,
                        name,
                        QStringLiteral("/home/u/Downloads/") + name,
                        QStringLiteral("v2:00000000-0000-0000-0000-000000000001:") + QString::number(id.data1),
                        QStringLiteral("/home/u/Downloads/Day 2024-05-03"),
                        HistoryFileCategory::document,
                        HistoryOperationTrigger::manualTopLevel};
}

TEST_F(HistoryStoreTest, IntentsSurviveReopeningAndTheirRecordsReplaceThemInOneStep)
{
    // The ids run 3, 1, 2, so reading the intents back sorted by id in either direction would not
    // give this order.
    const QList<FilingIntent> intents{makeIntent(uuid(3), QStringLiteral("c.pdf")),
                                      makeIntent(uuid(1), QStringLiteral("a.pdf")),
                                      makeIntent(uuid(2), QStringLiteral("b.pdf"))};
    {
        HistoryStore store = openOrFail();
        ASSERT_TRUE(store.recordFilingIntents(intents).has_value());
    }
    HistoryStore store = openOrFail();
    const auto kept = store.filingIntents();
    ASSERT_TRUE(kept.has_value()) << kept.error().description().toStdString();
    EXPECT_EQ(*kept, intents); // in the order they were written
    // Nothing of an intent shows in the history itself.
    EXPECT_EQ(store.count(HistoryFilter{}).value_or(-1), 0);

    // Two of the batch were moved and get their records; the third stays an intent.
    const QList<OperationRecord> records{makeRecord(uuid(3), 2000, QStringLiteral("c.pdf")),
                                         makeRecord(uuid(1), 1000, QStringLiteral("a.pdf"))};
    // The records to write and the ids of the intents to remove are separate lists. Intent 2 is in
    // neither, so it must remain.
    ASSERT_TRUE(store.settleFilingIntents(records, {uuid(3), uuid(1)}).has_value());
    EXPECT_EQ(store.filingIntents().value_or(QList<FilingIntent>()), QList<FilingIntent>{intents[2]});
    const auto page = store.page(HistoryFilter{}, std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(names(page->records), (QStringList{QStringLiteral("c.pdf"), QStringLiteral("a.pdf")}));
    EXPECT_EQ(page->totalCount, 2);

    // Settling the same records again replaces them instead of adding rows.
    ASSERT_TRUE(store.settleFilingIntents(records, {uuid(2)}).has_value());
    // The call above removes intent 2 without giving it a record. The records match existing ids
    // and replace those rows, so the count stays at 2.
    EXPECT_EQ(store.count(HistoryFilter{}).value_or(-1), 2);
    // The fallback is a list with one entry, so a failed read cannot pass for an empty one.
    EXPECT_TRUE(store.filingIntents().value_or(QList<FilingIntent>{intents[0]}).isEmpty());
}

TEST_F(HistoryStoreTest, ASettlementThatFailsKeepsItsIntentsAndWritesNoRecord)
{
    HistoryStore store = openOrFail();
    ASSERT_TRUE(store.recordFilingIntents({makeIntent(uuid(1), QStringLiteral("a.pdf"))}).has_value());
    // A trigger that refuses every new row makes the batch's second insert fail.
    SqliteConnection connection = raw();
    ASSERT_TRUE(connection
                    .execute(QStringLiteral("CREATE TRIGGER refuse_b BEFORE INSERT ON history_records "
                                            "WHEN new.file_name = 'b.pdf' BEGIN SELECT RAISE(ABORT, 'refused'); END;"))
                    .has_value());
    // The record for a.pdf goes in first and the one for b.pdf is refused. Both that first row and
    // the removal of the intent have to be undone, otherwise the move would be either half
    // recorded or forgotten.
    const auto settled = store.settleFilingIntents(
        {makeRecord(uuid(1), 1000, QStringLiteral("a.pdf")), makeRecord(uuid(2), 1000, QStringLiteral("b.pdf"))},
        {uuid(1)});
    ASSERT_FALSE(settled.has_value());
    EXPECT_EQ(store.count(HistoryFilter{}).value_or(-1), 0);
    EXPECT_EQ(store.filingIntents().value_or(QList<FilingIntent>()).size(), 1);
}

} // namespace
} // namespace quorvel
