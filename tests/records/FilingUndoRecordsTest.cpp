/*
 * Exercises the history store against a real SQLite file in a temporary tree, centred on what is
 * needed to take a filing back. Filings are settled together with their undo entries, looked up
 * singly, by batch or as the latest one, and closed by recording an undo. Further tests cover
 * remembered items, export and filtering of undo records, and the upgrade of databases with
 * earlier schemas. Store and raw connections use the same file, so a test can prepare tables, make
 * a write fail or read columns directly. Several tests close the store and open it again to prove
 * that the state was on disk.
 */
#include "records/HistoryStore.h"

#include "HistoryTestValues.h"
#include "support/TemporaryTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::utc;
using test::uuid;

// A failed filing carries an error text and a successful one has none. The file category is left
// unset.
OperationRecord filing(int id, qint64 unixMilliseconds, const QString& name, bool succeeded = true)
{
    return OperationRecord(uuid(id), name, QStringLiteral("/d/") + name, QStringLiteral("/d/Day 2024-05-03/") + name,
                           utc(unixMilliseconds), succeeded,
                           succeeded ? std::nullopt : std::optional(QStringLiteral("x")), std::nullopt,
                           HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// Batch ids are shifted by 1000 so that they stay apart from the record ids used here: entry(1, 1)
// belongs to record uuid(1) and batch uuid(1001).
FilingUndoEntry entry(int id, int batch, bool isFolder = false)
{
    return FilingUndoEntry{uuid(id), QStringLiteral("v2:volume:%1").arg(id), uuid(1000 + batch), isFolder};
}

// Keeps the order of the filings, so comparing the result checks the sorting as well as the
// members.
QList<QUuid> ids(const QList<UndoableFiling>& filings)
{
    QList<QUuid> result;
    for (const UndoableFiling& filing : filings)
        result.append(filing.record.id);
    return result;
}

class FilingUndoRecordsTest : public ::testing::Test
{
protected:
    QString databasePath() const { return m_tree.path(QStringLiteral("support/quorvel-history.sqlite")); }

    HistoryStore openOrFail()
    {
        auto store = HistoryStore::open(databasePath());
        if (!store)
            ADD_FAILURE() << store.error().description().toStdString();
        return std::move(*store);
    }

    // Creates the directory first because a raw connection may be the first to touch the database,
    // as it is when an earlier schema is written.
    SqliteConnection raw()
    {
        m_tree.makeDirectory(QStringLiteral("support"));
        auto connection = SqliteConnection::open(databasePath());
        EXPECT_TRUE(connection.has_value());
        return std::move(*connection);
    }

    // Collects the first column of each row as text. Each call opens its own connection and
    // therefore sees only committed data. A failing step ends the loop just as the last row does,
    // so a short list can also mean an error.
    QStringList column(const QString& sql)
    {
        SqliteConnection connection = raw();
        auto statement = connection.prepare(sql);
        EXPECT_TRUE(statement.has_value()) << sql.toStdString();
        QStringList values;
        while (statement && statement->step().value_or(false))
            values.append(statement->columnText(0));
        return values;
    }

    test::TemporaryTree m_tree;
};

TEST_F(FilingUndoRecordsTest, EntriesComeWithTheirRecordsSurviveAReplacedRecordAndAreTakenBackOnce)
{
    {
        HistoryStore store = openOrFail();
        // Batch 1: two filings; batch 2: one folder. The undo entries go in with the records.
        ASSERT_TRUE(store
                        .settleFilingIntents(
                            {filing(1, 1000, QStringLiteral("a.pdf")), filing(2, 1000, QStringLiteral("b.pdf"))}, {},
                            {entry(1, 1), entry(2, 1)})
                        .has_value());
        ASSERT_TRUE(
            store.settleFilingIntents({filing(3, 2000, QStringLiteral("c"))}, {}, {entry(3, 2, true)}).has_value());
        // The history insert replaces the row; the entry, keyed on the id text, stays.
        ASSERT_TRUE(store.insert(filing(2, 1000, QStringLiteral("b.pdf")), false).has_value());
    }
    // The first store was closed at the end of the block, so everything read from here on comes
    // from the file.
    HistoryStore store = openOrFail();
    const auto third = store.undoableFiling(uuid(3));
    ASSERT_TRUE(third.has_value() && third->has_value());
    EXPECT_EQ((*third)->entry, entry(3, 2, true));
    EXPECT_EQ((*third)->record, filing(3, 2000, QStringLiteral("c")));
    EXPECT_EQ((*third)->undoneBy, std::nullopt);
    // The fallback holds a value on purpose: a query that fails then differs from std::nullopt and
    // cannot pass for "no such entry".
    EXPECT_EQ(store.undoableFiling(uuid(9)).value_or(std::optional<UndoableFiling>(UndoableFiling{})), std::nullopt);

    EXPECT_EQ(ids(store.undoableBatch(uuid(1001)).value_or(QList<UndoableFiling>())), (QList<QUuid>{uuid(1), uuid(2)}));
    // Filing 3 is the latest by time, 2000 against 1000 for the other two.
    EXPECT_EQ(store.lastUndoableFiling().value().value().record.id, uuid(3));

    // Taking the last one back writes its record and marks the entry; it is then offered no more.
    OperationRecord undo(uuid(50), QStringLiteral("c"), QStringLiteral("/d/Day 2024-05-03/c"), QStringLiteral("/d/c"),
                         utc(3000), true, std::nullopt, HistoryFileCategory::other,
                         HistoryOperationTrigger::automaticDownload, HistoryOperationKind::undoFiling);
    ASSERT_TRUE(store.recordUndo(undo, uuid(3)).has_value());
    EXPECT_EQ(store.undoableFiling(uuid(3)).value().value().undoneBy, uuid(50));
    // With 3 taken back, filings 1 and 2 remain, both performed at 1000, and the tie goes to 2.
    EXPECT_EQ(store.lastUndoableFiling().value().value().record.id, uuid(2));
    // Batch 2 held only filing 3, so nothing is left to offer. The one-element fallback makes a
    // failed query visible, since it is not empty.
    EXPECT_TRUE(store.undoableBatch(uuid(1002)).value_or(QList<UndoableFiling>{UndoableFiling{}}).isEmpty());
    // The undo record has no entry of its own: it cannot be taken back.
    EXPECT_EQ(store.undoableFiling(uuid(50)).value_or(std::optional<UndoableFiling>(UndoableFiling{})), std::nullopt);
    EXPECT_EQ(column(QStringLiteral("SELECT operation_kind FROM history_records WHERE id = '") + undo.idText() +
                     QStringLiteral("';")),
              QStringList{QStringLiteral("undo_filing")});

    // A refused undo is recorded as a failure and leaves the entry open.
    OperationRecord refused = undo;
    refused.id = uuid(51);
    refused.succeeded = false;
    refused.errorMessage = QStringLiteral("no");
    ASSERT_TRUE(store.recordUndo(refused, uuid(1)).has_value());
    EXPECT_EQ(store.undoableFiling(uuid(1)).value().value().undoneBy, std::nullopt);
}

TEST_F(FilingUndoRecordsTest, AFailedSettlementKeepsNoEntry)
{
    HistoryStore store = openOrFail();
    // The store has to be opened before this connection is used, because the trigger can only be
    // created once the filing_undo table exists.
    SqliteConnection connection = raw();
    // Refuses the undo entry of record 2 only. Record 1 and its entry are acceptable by
    // themselves, so finding neither afterwards shows that the settlement is undone as a whole.
    ASSERT_TRUE(connection
                    .execute(QStringLiteral("CREATE TRIGGER refuse_b BEFORE INSERT ON filing_undo "
                                            "WHEN new.record_id LIKE '%2' BEGIN SELECT RAISE(ABORT, 'refused'); END;"))
                    .has_value());
    ASSERT_FALSE(
        store
            .settleFilingIntents({filing(1, 1000, QStringLiteral("a.pdf")), filing(2, 1000, QStringLiteral("b.pdf"))},
                                 {}, {entry(1, 1), entry(2, 1)})
            .has_value());
    // The fallback -1 keeps a failed count apart from a real count of zero.
    EXPECT_EQ(store.count(HistoryFilter{}).value_or(-1), 0);
    EXPECT_TRUE(column(QStringLiteral("SELECT record_id FROM filing_undo;")).isEmpty());
}

TEST_F(FilingUndoRecordsTest, MigrationsSinceAnInstantAreTheSuccessfulOnesFromThenOn)
{
    HistoryStore store = openOrFail();
    const auto migration = [](int id, qint64 at, bool succeeded) {
        return OperationRecord(uuid(id), QStringLiteral("Day"), QStringLiteral("/d/Day"), QStringLiteral("/d/M/Day"),
                               utc(at), succeeded, std::nullopt, HistoryFileCategory::other,
                               HistoryOperationTrigger::scheduledMigration,
                               HistoryOperationKind::managedFolderMigration);
    };
    ASSERT_TRUE(store
                    .append({migration(1, 1000, true), migration(2, 2000, true), migration(3, 3000, false),
                             migration(4, 4000, true), filing(5, 5000, QStringLiteral("a"))})
                    .has_value());
    // The limit is inclusive, so migration 2 at exactly 2000 is found. Migration 1 is too early, 3
    // failed, and 5 is a filing and not a migration, which leaves 2 and 4.
    const auto since = store.migrationsSince(utc(2000));
    ASSERT_TRUE(since.has_value());
    QList<QUuid> found;
    for (const OperationRecord& record : *since)
        found.append(record.id);
    EXPECT_EQ(found, (QList<QUuid>{uuid(2), uuid(4)}));
}

TEST_F(FilingUndoRecordsTest, TakenBackItemsAreKeptReplacedAndForgotten)
{
    const TakenBackItem a{QStringLiteral("v2:x:1"), 10, 111};
    const TakenBackItem b{QStringLiteral("v2:x:2"), 20, 222};
    const TakenBackItem c{QStringLiteral("v2:x:3"), 30, 333};
    {
        HistoryStore store = openOrFail();
        for (const TakenBackItem& item : {a, b, c})
            ASSERT_TRUE(store.rememberTakenBackItem(item).has_value());
        // The same item taken back again after it changed keeps only its latest state.
        ASSERT_TRUE(store.rememberTakenBackItem(TakenBackItem{a.identity, 11, 112}).has_value());
    }
    HistoryStore store = openOrFail();
    // The item remembered again is not duplicated but moves behind b and c, so the list runs from
    // the least to the most recently remembered.
    EXPECT_EQ(store.takenBackItems().value_or(QList<TakenBackItem>()),
              (QList<TakenBackItem>{b, c, TakenBackItem{a.identity, 11, 112}}));
    ASSERT_TRUE(store.forgetTakenBackItems({b.identity}).has_value());
    EXPECT_EQ(store.takenBackItems().value_or(QList<TakenBackItem>()),
              (QList<TakenBackItem>{c, TakenBackItem{a.identity, 11, 112}}));
    // An empty list does not mean that there is nothing to do: it forgets all the items that are
    // left. A caller that computes the list must keep this in mind when it comes out empty.
    ASSERT_TRUE(store.forgetTakenBackItems({}).has_value());
    EXPECT_TRUE(store.takenBackItems().value_or(QList<TakenBackItem>{a}).isEmpty());
}

TEST_F(FilingUndoRecordsTest, TheUndoKindHasItsOwnTextsAndExportsItsRawText)
{
    EXPECT_EQ(rawValue(HistoryOperationKind::undoFiling), QStringLiteral("undo_filing"));
    EXPECT_EQ(displayName(HistoryOperationKind::undoFiling), QStringLiteral("撤销整理"));
    EXPECT_EQ(historyOperationKind(u"undo_filing"), HistoryOperationKind::undoFiling);

    HistoryStore store = openOrFail();
    const OperationRecord undo(uuid(7), QStringLiteral("a.pdf"), QStringLiteral("/d/Day 2024-05-03/a.pdf"),
                               QStringLiteral("/d/a.pdf"), utc(1'714'724'130'000), true, std::nullopt,
                               HistoryFileCategory::document, HistoryOperationTrigger::manualTopLevel,
                               HistoryOperationKind::undoFiling);
    // No filing with uuid(1) was settled in this test. The call still succeeds and writes the undo
    // record, which is all that the export needs.
    ASSERT_TRUE(store.recordUndo(undo, uuid(1)).has_value());
    const QString csv = m_tree.path(QStringLiteral("out/h.csv"));
    const QString json = m_tree.path(QStringLiteral("out/h.json"));
    m_tree.makeDirectory(QStringLiteral("out"));
    ASSERT_EQ(store.exportRecords(HistoryFilter{}, csv, HistoryExportFormat::csv).value_or(-1), 1);
    ASSERT_EQ(store.exportRecords(HistoryFilter{}, json, HistoryExportFormat::json).value_or(-1), 1);
    const QString csvText = QString::fromUtf8(m_tree.read(QStringLiteral("out/h.csv")));
    // Outcome, category and trigger are exported as display texts, but the operation kind as its
    // raw text. The time 1'714'724'130'000 ms appears as UTC, 2024-05-03T08:15:30Z, and the empty
    // last field is the missing error message.
    EXPECT_TRUE(csvText.contains(QStringLiteral(
        "\"/d/Day 2024-05-03/a.pdf\",\"/d/a.pdf\",\"2024-05-03T08:15:30Z\",\"成功\",\"文档\",\"手动整理\","
        "\"undo_filing\",\"\"\n")))
        << csvText.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(m_tree.read(QStringLiteral("out/h.json"))).array();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject().value(u"operationKind").toString(), QStringLiteral("undo_filing"));
    // And it reads back as what it is, and the kind filter finds it among filings.
    EXPECT_EQ(store.page(HistoryFilter{}, std::nullopt, 10).value().records, QList<OperationRecord>{undo});
    // Adds a record of another kind, so that the filters below have something to leave out.
    ASSERT_TRUE(store.insert(filing(8, 1000, QStringLiteral("b.pdf")), false).has_value());
    HistoryFilter undos;
    undos.operationKind = HistoryOperationKind::undoFiling;
    const auto page = store.page(undos, std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->records, QList<OperationRecord>{undo});
    EXPECT_EQ(page->totalCount, 1);
    undos.operationKind = HistoryOperationKind::fileMove;
    EXPECT_EQ(store.count(undos).value_or(-1), 1);
    // The store holds two records now, and a result of 1 shows that the export obeys the kind
    // filter. It writes to the path of the first CSV export, so an existing file must not stop it.
    ASSERT_EQ(store.exportRecords(undos, csv, HistoryExportFormat::csv).value_or(-1), 1);
    EXPECT_TRUE(QString::fromUtf8(m_tree.read(QStringLiteral("out/h.csv"))).contains(QStringLiteral("b.pdf")));
}

// Databases written by each earlier version: every row stays, the upgrade lands on the current
// version, and what undo needs works on the upgraded file.
struct EarlierVersion
{
    // Becomes the last part of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Selects which additions writeEarlierDatabase() makes on top of the base schema.
    int version;
};

// The base fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FilingUndoUpgradeTest : public FilingUndoRecordsTest, public ::testing::WithParamInterface<EarlierVersion>
{
protected:
    // The search below expects 11 hits, which holds for 19 to 99 rows. From 100 on, names such as
    // "报告-100.pdf" would match too.
    static constexpr int rowCount = 40;

    // Writes rowCount rows under the base schema, then adds the search index that the given
    // version had; version 1 gets none. A failed ASSERT leaves only this method and not the
    // calling test, which is why the caller checks the number of rows itself.
    void writeEarlierDatabase(int version)
    {
        SqliteConnection connection = raw();
        ASSERT_TRUE(connection.execute(HistoryStore::schemaScript()).has_value());
        // The name is bound once and used three times through ?2. SQLite numbers a plain ? one
        // above the highest number so far, so the last one is parameter 3, the time.
        auto insert = connection.prepare(QStringLiteral(
            "INSERT INTO history_records VALUES (?, ?, '/d/' || ?2, '/d/day/' || ?2, ?, 1, NULL, 'document', 1, "
            "'automatic_download', 'file_move');"));
        ASSERT_TRUE(insert.has_value());
        for (int i = 1; i <= rowCount; ++i) {
            // SQLite accepts new bindings on a statement that has run only after a reset. On the
            // first pass the call has no effect.
            insert->reset();
            // Id, name and time in seconds all depend on i, so no two rows are alike and a
            // mixed-up or lost row shows in the comparison.
            const QList<SqliteBinding> values{OperationRecord::uuidText(uuid(i)), QStringLiteral("报告-%1.pdf").arg(i),
                                              double(1'700'000'000 + i)};
            ASSERT_TRUE(insert->bindAll(values).has_value());
            ASSERT_TRUE(insert->run().has_value());
        }
        if (version == 2) {
            // With an external content table, FTS5 does not notice rows that were already in
            // history_records. The 'rebuild' command reads them into the index, which is why it
            // follows the inserts.
            ASSERT_TRUE(connection
                            .execute(QStringLiteral(
                                "CREATE VIRTUAL TABLE history_search USING fts5(file_name, source_path, "
                                "destination_path, error_message, content = 'history_records', tokenize = 'trigram');\n"
                                "INSERT INTO history_search(history_search) VALUES ('rebuild');\n"
                                "PRAGMA user_version = 2;"))
                            .has_value());
        }
        if (version == 3) {
            ASSERT_TRUE(connection.execute(HistoryStore::searchIndexScript()).has_value());
        }
    }
};

TEST_P(FilingUndoUpgradeTest, KeepsEveryRowAndAddsWhatUndoNeeds)
{
    writeEarlierDatabase(GetParam().version);
    // Taken over a raw connection before a store opens the file, so it shows the rows as they were
    // before the upgrade. Joining id, name and time into one text reveals a change in any of the
    // three.
    const QStringList before = column(QStringLiteral("SELECT id || file_name || performed_at FROM history_records "
                                                     "ORDER BY id;"));
    // Also stops the test here if writing the earlier database was cut short.
    ASSERT_EQ(before.size(), rowCount);
    {
        HistoryStore store = openOrFail();
        EXPECT_EQ(store.count(HistoryFilter{}).value_or(-1), rowCount);
        // Three characters are the shortest text that a trigram index can match. The hits also
        // prove that the old rows are searchable after the upgrade, including those from version
        // 1, which had no index.
        const HistoryFilter search{QStringLiteral("告-1"), HistoryOutcomeFilter::all, std::nullopt};
        EXPECT_EQ(store.count(search).value_or(-1), 11); // 1 and 10…19
        ASSERT_TRUE(
            store.settleFilingIntents({filing(900, 1000, QStringLiteral("new.pdf"))}, {}, {entry(900, 1)}).has_value());
        EXPECT_EQ(store.lastUndoableFiling().value().value().entry, entry(900, 1));
        ASSERT_TRUE(store.rememberTakenBackItem(TakenBackItem{QStringLiteral("v2:x:1"), 1, 2}).has_value());
    }
    // Compared with the store's own constant, so the expectation follows when the schema version
    // is raised.
    EXPECT_EQ(column(QStringLiteral("PRAGMA user_version;")),
              QStringList{QString::number(HistoryStore::schemaVersion)});
    // Leaves out the filing added after the upgrade, since it has no counterpart in the list taken
    // before.
    QStringList after = column(QStringLiteral("SELECT id || file_name || performed_at FROM history_records "
                                              "WHERE file_name <> 'new.pdf' ORDER BY id;"));
    EXPECT_EQ(after, before);
    // Opening the upgraded file again changes nothing.
    HistoryStore again = openOrFail();
    // The 40 old rows and the one new filing give 41. A second upgrade run that copied or dropped
    // rows would change this number or the single remembered item.
    EXPECT_EQ(again.count(HistoryFilter{}).value_or(-1), rowCount + 1);
    EXPECT_EQ(again.takenBackItems().value_or(QList<TakenBackItem>()).size(), 1);
}

// When the schema version is raised, the version it replaces belongs in this list, along with a
// branch in writeEarlierDatabase() that builds its tables.
INSTANTIATE_TEST_SUITE_P(EveryEarlierVersion, FilingUndoUpgradeTest,
                         ::testing::Values(EarlierVersion{"version1", 1}, EarlierVersion{"version2", 2},
                                           EarlierVersion{"version3", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
