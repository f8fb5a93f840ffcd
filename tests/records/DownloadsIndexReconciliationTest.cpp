/*
 * Feeds lists of file snapshots to the downloads index, a SQLite database in a temporary folder,
 * and checks what each run makes of the difference to the run before. Snapshots come either from
 * scanning real files or from a helper that makes them up. Results are read three ways: the
 * returned summary, the rows as the store presents them, and the journal and raw columns through a
 * separate connection. The first run on an empty index is special, as it fills the rows without
 * reporting changes, so tests about changes start with one. Two derived fixtures add very large
 * runs and runs limited to part of the tree.
 */
#include "records/DownloadsFileScanner.h"
#include "records/DownloadsIndexStore.h"

#include "platform/PosixPath.h"
#include "records/SqliteConnection.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// One entry of the file_changes table. The paths are optional because a discovery has no old path
// and a disappearance no new one, and a NULL must not pass for an empty path.
struct JournalRow
{
    QString fileId;
    QString kind;
    std::optional<QString> oldPath;
    std::optional<QString> newPath;
    qint64 observedAt = 0;

    friend bool operator==(const JournalRow&, const JournalRow&) = default;
    // Leaves out the file id and the time, so two rows that differ only in those fail the
    // comparison yet print alike.
    friend void PrintTo(const JournalRow& row, std::ostream* out)
    {
        *out << row.kind.toStdString() << " " << row.oldPath.value_or(QStringLiteral("NULL")).toStdString() << " -> "
             << row.newPath.value_or(QStringLiteral("NULL")).toStdString();
    }
};

// Date and category are fixed, so two calls with the same arguments give equal snapshots, and a
// test can cause a change only through path, identity or size. The file name is the part after the
// last slash: "x/in.pdf" gives "in.pdf", and "a.txt" stays as it is.
DownloadFileSnapshot synthetic(const QString& relativePath, const QString& identity, qint64 size = 1)
{
    DownloadFileSnapshot snapshot;
    snapshot.relativePath = relativePath;
    snapshot.fileName = relativePath.section(u'/', -1);
    snapshot.fileSystemIdentity = identity;
    snapshot.size = quint64(size);
    snapshot.modificationDate = at(1000);
    snapshot.fileCategory = HistoryFileCategory::document;
    return snapshot;
}

// Prefix of the current identity form; tests append the file's number, as in volume + "4242". The
// legacy form has a shorter prefix before the same number, as in "64769:4242".
const QString volume = QStringLiteral("v2:0b9d4c1e-2f3a-4b5c-8d6e-7f8091a2b3c4:");

class DownloadsIndexReconciliationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto store = DownloadsIndexStore::open(m_data.path(QStringLiteral("index.sqlite")));
        ASSERT_TRUE(store.has_value()) << store.error().description().toStdString();
        m_store.emplace(std::move(*store));
    }

    // A failed scan is recorded as a test failure and ends here with an empty summary. It must not
    // go on as an empty list, because that is a valid scan meaning that every file has gone.
    DownloadIndexReconciliationSummary scanAndReconcile(qint64 observedAt)
    {
        const auto scanned = DownloadsFileScanner().snapshots(m_downloads.root());
        EXPECT_TRUE(scanned.has_value()) << (scanned ? "" : scanned.error().description().toStdString());
        if (!scanned)
            return {};
        return reconcile(*scanned, observedAt);
    }

    DownloadIndexReconciliationSummary reconcile(const QList<DownloadFileSnapshot>& snapshots, qint64 observedAt)
    {
        const auto summary = m_store->reconcile(snapshots, at(observedAt));
        // EXPECT instead of ASSERT, since GoogleTest's fatal assertions can only be used in
        // functions that return void. After a failure the caller gets a summary of zeros.
        EXPECT_TRUE(summary.has_value()) << (summary ? "" : summary.error().description().toStdString());
        return summary.value_or(DownloadIndexReconciliationSummary{});
    }

    // Every row, present or not, keyed by relative path (unavailable rows get a "(gone)" suffix so
    // that a path seen twice keeps both).
    QMap<QString, IndexedDownloadFile> rows()
    {
        DownloadFileFilter all;
        all.presence = DownloadFilePresenceFilter::all;
        // Reads a single page of up to 500 rows, which is plenty for the small tests; the large
        // runs query the store directly.
        const auto page = m_store->page(all, std::nullopt, 500);
        EXPECT_TRUE(page.has_value());
        QMap<QString, IndexedDownloadFile> result;
        // Two unavailable rows with the same path share one key, and the later one replaces the
        // earlier. Tests that can have such pairs should count through the store instead.
        for (const IndexedDownloadFile& row : page.value_or(DownloadFilePage{}).records)
            result.insert(row.relativePath + (row.isPresent ? QString() : QStringLiteral(" (gone)")), row);
        return result;
    }

    QList<JournalRow> journal()
    {
        // A second connection sees only what the store has committed, so leftovers of an
        // unfinished transaction cannot show up here. Ordering by kind first gives expected lists
        // a fixed sequence: discovered, modified, moved, renamed, unavailable.
        auto connection = SqliteConnection::open(m_data.path(QStringLiteral("index.sqlite")));
        EXPECT_TRUE(connection.has_value());
        auto statement = connection->prepare(QStringLiteral(
            "SELECT file_id, kind, old_relative_path, new_relative_path, observed_at FROM file_changes ORDER BY kind, "
            "COALESCE(new_relative_path, old_relative_path);"));
        EXPECT_TRUE(statement.has_value());
        QList<JournalRow> result;
        // A step that fails does not compare equal to true either, so an error ends the loop just
        // as the last row does and shows up as a list that is too short.
        while (statement->step() == true) {
            JournalRow row;
            row.fileId = statement->columnText(0);
            row.kind = statement->columnText(1);
            if (!statement->columnIsNull(2))
                row.oldPath = statement->columnText(2);
            if (!statement->columnIsNull(3))
                row.newPath = statement->columnText(3);
            row.observedAt = qint64(statement->columnDouble(4));
            result.append(row);
        }
        return result;
    }

    // Changes the database behind the store's back, for rows and triggers the store itself would
    // not create. A failing ASSERT leaves only this helper; the calling test carries on.
    void rawExecute(const QString& sql)
    {
        auto connection = SqliteConnection::open(m_data.path(QStringLiteral("index.sqlite")));
        ASSERT_TRUE(connection.has_value());
        const auto done = connection->execute(sql);
        ASSERT_TRUE(done.has_value()) << done.error().message.toStdString();
    }

    void rename(const QString& from, const QString& to)
    {
        // Creates the target's parent folder, given relative to the root. For "Day
        // 2024-05-03/top.txt" the argument is "Day 2024-05-03"; for a top-level target the parent
        // is the root itself, mid() starts past its end and the argument is empty.
        m_downloads.makeDirectory(QFileInfo(m_downloads.path(to)).path().mid(m_downloads.root().size() + 1));
        // The system call keeps the inode, which is what lets the index recognise the file at its
        // new path. It also replaces an existing target, which the replacement test relies on.
        ASSERT_EQ(::rename(PosixPath::encode(m_downloads.path(from)).constData(),
                           PosixPath::encode(m_downloads.path(to)).constData()),
                  0);
    }

    // Upper case without braces is the form used in the journal's file_id column and in the rows
    // inserted by hand, so the results can be compared as plain text.
    static QString id(const IndexedDownloadFile& row) { return row.id.toString(QUuid::WithoutBraces).toUpper(); }

    // The database lives in a tree of its own; inside the scanned one, its files would turn up as
    // downloads.
    test::TemporaryTree m_downloads;
    test::TemporaryTree m_data;
    // Declared after m_data, so it is destroyed before the folder that holds its database file.
    std::optional<DownloadsIndexStore> m_store;
};

TEST_F(DownloadsIndexReconciliationTest, FirstRunFillsTheIndexSilently)
{
    m_downloads.writeFile(QStringLiteral("a.pdf"));
    m_downloads.writeFile(QStringLiteral("Day 2024-05-03/b.zip"));
    m_downloads.writeFile(QStringLiteral(".c"));
    EXPECT_EQ(m_store->isInitialized(), false);

    // The three files count as current but not as discovered, and the journal stays empty.
    // Otherwise setting up the index would announce every old download as new.
    EXPECT_EQ(scanAndReconcile(100), (DownloadIndexReconciliationSummary{0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(m_store->isInitialized(), true);
    EXPECT_TRUE(journal().isEmpty());
    const auto all = rows();
    // QMap sorts keys by character code, hence the dot first, then the capital D, then the small
    // a.
    EXPECT_EQ(all.keys(),
              (QStringList{QStringLiteral(".c"), QStringLiteral("Day 2024-05-03/b.zip"), QStringLiteral("a.pdf")}));
    for (const IndexedDownloadFile& row : all) {
        EXPECT_EQ(row.firstSeenAt, at(100));
        EXPECT_EQ(row.lastSeenAt, at(100));
    }
}

TEST_F(DownloadsIndexReconciliationTest, OneRunReportsEachKindOfChangeExactlyOnce)
{
    m_downloads.writeFile(QStringLiteral("a.pdf"));
    m_downloads.writeFile(QStringLiteral("top.txt"));
    // The later rewrite takes the file from 2 to 9 bytes, so the change shows even if both writes
    // get the same modification time.
    m_downloads.writeFile(QStringLiteral("notes.md"), QByteArrayLiteral("v1"));
    m_downloads.writeFile(QStringLiteral("old.iso"));
    m_downloads.writeFile(QStringLiteral("same.txt"));
    scanAndReconcile(100);
    const auto before = rows();

    // A new name in the same folder counts as renamed, a new folder as moved, even though top.txt
    // keeps its name.
    rename(QStringLiteral("a.pdf"), QStringLiteral("b.pdf"));
    rename(QStringLiteral("top.txt"), QStringLiteral("Day 2024-05-03/top.txt"));
    m_downloads.writeFile(QStringLiteral("notes.md"), QByteArrayLiteral("version 2"));
    // Created before the deletion, so the new file cannot reuse the deleted file's inode.
    m_downloads.writeFile(QStringLiteral("new.png"));
    ASSERT_TRUE(QFile::remove(m_downloads.path(QStringLiteral("old.iso"))));

    // The summary's fields are, in order, discovered, renamed, moved, modified, unavailable and
    // current. Current is 5: the five original files, less old.iso, plus new.png.
    EXPECT_EQ(scanAndReconcile(200), (DownloadIndexReconciliationSummary{1, 1, 1, 1, 1, 5}));
    const auto after = rows();
    EXPECT_EQ(id(after[QStringLiteral("b.pdf")]), id(before[QStringLiteral("a.pdf")]));
    EXPECT_EQ(after[QStringLiteral("b.pdf")].fileName, QStringLiteral("b.pdf"));
    EXPECT_EQ(after[QStringLiteral("b.pdf")].firstSeenAt, at(100));
    EXPECT_EQ(id(after[QStringLiteral("Day 2024-05-03/top.txt")]), id(before[QStringLiteral("top.txt")]));
    EXPECT_EQ(after[QStringLiteral("notes.md")].size, 9u);
    EXPECT_EQ(after[QStringLiteral("old.iso (gone)")].unavailableSince, at(200));
    // The file was already missing at 200, so its last sighting remains the run at 100, while 200
    // is when its absence was noticed.
    EXPECT_EQ(after[QStringLiteral("old.iso (gone)")].lastSeenAt, at(100));
    EXPECT_EQ(after[QStringLiteral("new.png")].firstSeenAt, at(200));
    EXPECT_EQ(after[QStringLiteral("same.txt")].lastSeenAt, at(200));

    EXPECT_EQ(journal(), (QList<JournalRow>{
                             {id(after[QStringLiteral("new.png")]), QStringLiteral("discovered"), std::nullopt,
                              QStringLiteral("new.png"), 200},
                             {id(after[QStringLiteral("notes.md")]), QStringLiteral("modified"),
                              QStringLiteral("notes.md"), QStringLiteral("notes.md"), 200},
                             {id(after[QStringLiteral("Day 2024-05-03/top.txt")]), QStringLiteral("moved"),
                              QStringLiteral("top.txt"), QStringLiteral("Day 2024-05-03/top.txt"), 200},
                             {id(after[QStringLiteral("b.pdf")]), QStringLiteral("renamed"), QStringLiteral("a.pdf"),
                              QStringLiteral("b.pdf"), 200},
                             {id(before[QStringLiteral("old.iso")]), QStringLiteral("unavailable"),
                              QStringLiteral("old.iso"), std::nullopt, 200},
                         }));

    // Nothing changed since: only the sighting times move.
    EXPECT_EQ(scanAndReconcile(300), (DownloadIndexReconciliationSummary{0, 0, 0, 0, 0, 5}));
    // Unchanged files add no entries, and neither does old.iso, whose absence was journalled at
    // 200.
    EXPECT_EQ(journal().size(), 5);
    EXPECT_EQ(rows()[QStringLiteral("b.pdf")].lastSeenAt, at(300));
    EXPECT_EQ(rows()[QStringLiteral("old.iso (gone)")].lastSeenAt, at(100));
}

TEST_F(DownloadsIndexReconciliationTest, MovedFileAndANewFileAtItsOldPathAreToldApartByIdentity)
{
    m_downloads.writeFile(QStringLiteral("report.pdf"), QByteArrayLiteral("original"));
    scanAndReconcile(100);
    const QString originalId = id(rows()[QStringLiteral("report.pdf")]);

    rename(QStringLiteral("report.pdf"), QStringLiteral("Day 2024-05-03/report.pdf"));
    m_downloads.writeFile(QStringLiteral("report.pdf"), QByteArrayLiteral("a new download"));

    // Identity has to be matched before path. Matching by path first would hand the old row to the
    // new download, and the moved original would look like a discovery.
    EXPECT_EQ(scanAndReconcile(200), (DownloadIndexReconciliationSummary{1, 0, 1, 0, 0, 2}));
    const auto after = rows();
    EXPECT_EQ(id(after[QStringLiteral("Day 2024-05-03/report.pdf")]), originalId);
    EXPECT_NE(id(after[QStringLiteral("report.pdf")]), originalId);
    EXPECT_EQ(after[QStringLiteral("report.pdf")].size, 14u);
}

TEST_F(DownloadsIndexReconciliationTest, FileReplacedAtItsPathBecomesUnavailableAndTheNewOneIsDiscovered)
{
    m_downloads.writeFile(QStringLiteral("a.txt"));
    m_downloads.writeFile(QStringLiteral("keep.txt"));
    scanAndReconcile(100);
    const QString oldId = id(rows()[QStringLiteral("a.txt")]);

    // The replacement is written beside and renamed over the old file, so it is another inode.
    m_downloads.writeFile(QStringLiteral("a.txt.part"), QByteArrayLiteral("other"));
    rename(QStringLiteral("a.txt.part"), QStringLiteral("a.txt"));

    // Path and name are the same, but the identity is not, so the row is not carried over: one
    // discovery, one disappearance, and two current files counting keep.txt.
    EXPECT_EQ(scanAndReconcile(200), (DownloadIndexReconciliationSummary{1, 0, 0, 0, 1, 2}));
    const auto after = rows();
    EXPECT_EQ(id(after[QStringLiteral("a.txt (gone)")]), oldId);
    EXPECT_NE(id(after[QStringLiteral("a.txt")]), oldId);

    // A file that comes back after being marked unavailable is a new row; the old one stays gone.
    ASSERT_TRUE(QFile::remove(m_downloads.path(QStringLiteral("keep.txt"))));
    scanAndReconcile(300);
    // The new file may even be given the inode of the deleted one. Unavailable rows are not
    // matched again, so it still counts as a discovery.
    m_downloads.writeFile(QStringLiteral("keep.txt"));
    EXPECT_EQ(scanAndReconcile(400).discoveredCount, 1);
    DownloadFileFilter unavailable;
    unavailable.presence = DownloadFilePresenceFilter::unavailable;
    // The replaced a.txt from the run at 200 and the deleted keep.txt from the run at 300.
    EXPECT_EQ(m_store->count(unavailable), 2);
}

TEST_F(DownloadsIndexReconciliationTest, LegacyIdentityIsTakenOverAtTheSamePathWithoutAChange)
{
    reconcile({synthetic(QStringLiteral("a.txt"), QStringLiteral("64769:4242"))}, 100);
    const QString legacyId = id(rows()[QStringLiteral("a.txt")]);

    // Path and trailing number 4242 both agree, so the row keeps its id and silently takes the new
    // identity. Without this, switching the identity form would report each known file as gone and
    // discovered again.
    EXPECT_EQ(reconcile({synthetic(QStringLiteral("a.txt"), volume + QStringLiteral("4242"))}, 200),
              (DownloadIndexReconciliationSummary{0, 0, 0, 0, 0, 1}));
    const IndexedDownloadFile row = rows()[QStringLiteral("a.txt")];
    EXPECT_EQ(id(row), legacyId);
    EXPECT_EQ(row.fileSystemIdentity, volume + QStringLiteral("4242"));

    // A different inode at the same path is another file, legacy or not.
    EXPECT_EQ(reconcile({synthetic(QStringLiteral("a.txt"), QStringLiteral("64769:9999"))}, 300),
              (DownloadIndexReconciliationSummary{1, 0, 0, 0, 1, 1}));
}

TEST_F(DownloadsIndexReconciliationTest, OfTwoPresentRowsForOnePathTheOlderIsKept)
{
    // Uses up the silent first run. If the run at 100 were the first, its changes would not be
    // reported.
    reconcile({}, 1);
    const QString newer = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000000");
    const QString older = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000000");
    const QString sameAge = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000");
    // The candidates are set against each other: the newer row has the exact identity, the older
    // one only the legacy form with the same number 7. The older row also has the larger id text,
    // so picking by id order would choose wrongly. Age must decide.
    for (const auto& [rowId, firstSeen, identity] :
         {std::tuple{newer, 50, volume + QStringLiteral("7")}, std::tuple{older, 10, QStringLiteral("1:7")}}) {
        // The values are positional and so depend on the table's column order. %3 appears twice
        // and fills both the first and the last sighting.
        rawExecute(QStringLiteral("INSERT INTO indexed_files VALUES ('%1', '%2', 'a.txt', 'a.txt', 1, NULL, 1000, "
                                  "'document', 1, 0, %3, %3, 1, NULL);")
                       .arg(rowId, identity)
                       .arg(firstSeen));
    }
    // An equally old row at another path with the same identity is no candidate at this path.
    rawExecute(QStringLiteral("INSERT INTO indexed_files VALUES ('%1', '%2', 'b.txt', 'b.txt', 1, NULL, 1000, "
                              "'document', 1, 0, 10, 10, 1, NULL);")
                   .arg(sameAge, volume + QStringLiteral("7")));

    // Only one row can stand for a.txt, so the newer a.txt row and the b.txt row both become
    // unavailable. b.txt is not taken as moved, though its identity matches exactly, because a row
    // at the path itself comes first.
    EXPECT_EQ(reconcile({synthetic(QStringLiteral("a.txt"), volume + QStringLiteral("7"))}, 100),
              (DownloadIndexReconciliationSummary{0, 0, 0, 0, 2, 1}));
    const auto after = rows();
    EXPECT_EQ(id(after[QStringLiteral("a.txt")]), older);
    EXPECT_EQ(after[QStringLiteral("a.txt")].fileSystemIdentity, volume + QStringLiteral("7"));
    EXPECT_EQ(id(after[QStringLiteral("a.txt (gone)")]), newer);
    EXPECT_EQ(id(after[QStringLiteral("b.txt (gone)")]), sameAge);
}

TEST_F(DownloadsIndexReconciliationTest, HardLinksAreNotPairedByIdentity)
{
    const QString original = m_downloads.writeFile(QStringLiteral("a.txt"));
    scanAndReconcile(100);
    const QString oldId = id(rows()[QStringLiteral("a.txt")]);
    // Shows that the link cannot be made while its folder is missing, so the successful call below
    // does depend on makeDirectory.
    ASSERT_EQ(::link(PosixPath::encode(original).constData(),
                     PosixPath::encode(m_downloads.path(QStringLiteral("x/one.txt"))).constData()),
              -1); // folder x does not exist yet
    m_downloads.makeDirectory(QStringLiteral("x"));
    ASSERT_EQ(::link(PosixPath::encode(original).constData(),
                     PosixPath::encode(m_downloads.path(QStringLiteral("x/one.txt"))).constData()),
              0);
    // Now x/one.txt and x/two.txt share the identity stored for a.txt, and neither is at the old
    // path.
    rename(QStringLiteral("a.txt"), QStringLiteral("x/two.txt"));

    // With two equal claimants there is no telling which one continues a.txt, so neither inherits
    // the row: two discoveries and one disappearance, and no move.
    EXPECT_EQ(scanAndReconcile(200), (DownloadIndexReconciliationSummary{2, 0, 0, 0, 1, 2}));
    const auto after = rows();
    EXPECT_EQ(id(after[QStringLiteral("a.txt (gone)")]), oldId);
    EXPECT_NE(id(after[QStringLiteral("x/one.txt")]), oldId);
    EXPECT_NE(id(after[QStringLiteral("x/two.txt")]), oldId);
}

TEST_F(DownloadsIndexReconciliationTest, DuplicateSnapshotsAreMergedOrRefused)
{
    reconcile({synthetic(QStringLiteral("a.txt"), volume + QStringLiteral("1"))}, 100);
    const auto before = rows();

    const DownloadFileSnapshot b = synthetic(QStringLiteral("b.txt"), volume + QStringLiteral("2"));
    // The two identical entries for b.txt collapse into one, giving one discovery and two current
    // files instead of three.
    EXPECT_EQ(reconcile({synthetic(QStringLiteral("a.txt"), volume + QStringLiteral("1")), b, b}, 200),
              (DownloadIndexReconciliationSummary{1, 0, 0, 0, 0, 2}));
    const auto merged = rows();

    // Same path and identity but sizes 1 and 2: there is no way to choose, so the whole run is
    // refused before it changes any row.
    const auto refused = m_store->reconcile({synthetic(QStringLiteral("a.txt"), volume + QStringLiteral("1"), 1),
                                             synthetic(QStringLiteral("a.txt"), volume + QStringLiteral("1"), 2)},
                                            at(300));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), DownloadsIndexStoreError::conflictingSnapshots());
    EXPECT_EQ(refused.error().description(),
              QStringLiteral("扫描时同一路径出现不同的文件信息，已保留原索引，等待下次扫描。"));
    EXPECT_EQ(rows(), merged);
    // The single entry is the discovery of b.txt at 200; the refused run added none.
    EXPECT_EQ(journal().size(), 1);
    // Makes sure that comparing two row maps can fail at all, without which the check that nothing
    // changed would prove little.
    EXPECT_NE(before, merged);
}

TEST_F(DownloadsIndexReconciliationTest, EmptyScanMarksEveryPresentRowUnavailable)
{
    m_downloads.writeFile(QStringLiteral("a"));
    m_downloads.writeFile(QStringLiteral("b/c"));
    scanAndReconcile(100);
    // An empty list is accepted as a true picture of an empty folder, so a caller must not pass
    // one in place of a failed scan.
    EXPECT_EQ(reconcile({}, 200), (DownloadIndexReconciliationSummary{0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(rows().keys(), (QStringList{QStringLiteral("a (gone)"), QStringLiteral("b/c (gone)")}));
    EXPECT_EQ(journal().size(), 2);
    // Already unavailable rows are not journalled again.
    EXPECT_EQ(reconcile({}, 300), (DownloadIndexReconciliationSummary{0, 0, 0, 0, 0, 0}));
}

TEST_F(DownloadsIndexReconciliationTest, FailedWriteLeavesNothingOfTheRun)
{
    // A first run that fails half-way does not initialise the index.
    rawExecute(QStringLiteral("CREATE TRIGGER refuse_c BEFORE INSERT ON indexed_files WHEN NEW.relative_path = 'c' "
                              "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"));
    // The trigger refuses only c, so a can already be written when the run aborts; its row must
    // then be rolled back as well.
    const QList<DownloadFileSnapshot> first{synthetic(QStringLiteral("a"), volume + QStringLiteral("1")),
                                            synthetic(QStringLiteral("c"), volume + QStringLiteral("3"))};
    auto failed = m_store->reconcile(first, at(100));
    ASSERT_FALSE(failed.has_value());
    // The text raised in the trigger comes through unaltered behind the store's own prefix.
    EXPECT_EQ(failed.error().description(), QStringLiteral("无法读取或写入下载文件索引：disk says no"));
    EXPECT_EQ(m_store->isInitialized(), false);
    EXPECT_TRUE(rows().isEmpty());

    rawExecute(QStringLiteral("DROP TRIGGER refuse_c;"));
    reconcile(first, 100);
    const auto before = rows();

    // A later run whose journal cannot be written leaves rows and journal as they were.
    rawExecute(QStringLiteral("CREATE TRIGGER refuse_journal BEFORE INSERT ON file_changes WHEN NEW.kind = "
                              "'unavailable' BEGIN SELECT RAISE(ABORT, 'journal full'); END;"));
    // The file with number 1 goes from a to b, and c is missing. The trigger lets the rename entry
    // through and refuses the unavailable one, so the rollback has to undo journal entries as well
    // as rows.
    failed = m_store->reconcile({synthetic(QStringLiteral("b"), volume + QStringLiteral("1"))}, at(200));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().description(), QStringLiteral("无法读取或写入下载文件索引：journal full"));
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(journal().isEmpty());

    // The store is still usable afterwards.
    rawExecute(QStringLiteral("DROP TRIGGER refuse_journal;"));
    // The same scan now reports the rename and the disappearance in full, which shows that the
    // failed attempt consumed neither.
    EXPECT_EQ(reconcile({synthetic(QStringLiteral("b"), volume + QStringLiteral("1"))}, 300),
              (DownloadIndexReconciliationSummary{0, 1, 0, 0, 1, 1}));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Large runs rebuild the indexes over the columns a pass writes instead of updating them row by row.
class DownloadsIndexBulkReconciliationTest : public DownloadsIndexReconciliationTest
{
protected:
    // Spreads the files over up to 97 folders and gives each its own path and number: file 100 is
    // "Day 3/file 100.txt" with number 100100 and size 9.
    static QList<DownloadFileSnapshot> manyFiles(int count)
    {
        QList<DownloadFileSnapshot> snapshots;
        for (int i = 0; i < count; ++i)
            snapshots.append(synthetic(QStringLiteral("Day %1/file %2.txt").arg(i % 97).arg(i),
                                       volume + QString::number(100000 + i), i % 13));
        return snapshots;
    }

    QStringList indexDefinitions()
    {
        auto connection = SqliteConnection::open(m_data.path(QStringLiteral("index.sqlite")));
        EXPECT_TRUE(connection.has_value());
        // SQLite keeps the text of each CREATE INDEX, so an index rebuilt with other wording or
        // spacing is noticed too. Automatic indexes have no text and are skipped.
        auto statement = connection->prepare(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name;"));
        EXPECT_TRUE(statement.has_value());
        QStringList definitions;
        while (statement->step() == true)
            definitions.append(statement->columnText(0));
        return definitions;
    }

    // Listed by index name to match the query, with line breaks and indentation as stored. The
    // folder index strips the file name: for "x/in.pdf" the trim set is every character but the
    // slash, so trimming from the right stops at "x/", while "top.pdf" becomes empty.
    const QStringList m_schemaIndexes{
        QStringLiteral("CREATE INDEX file_changes_time\n    ON file_changes(observed_at DESC, id DESC)"),
        QStringLiteral("CREATE INDEX indexed_files_category_presence\n"
                       "    ON indexed_files(file_category, is_present, last_seen_at DESC)"),
        QStringLiteral("CREATE INDEX indexed_files_identity\n    ON indexed_files(file_system_identity, is_present)"),
        QStringLiteral("CREATE INDEX indexed_files_modification ON indexed_files(modification_date, id)"),
        QStringLiteral("CREATE INDEX indexed_files_presence_folder\n"
                       "    ON indexed_files(is_present, rtrim(relative_path, replace(relative_path, '/', '')))"),
        QStringLiteral("CREATE INDEX indexed_files_presence_modification\n"
                       "    ON indexed_files(is_present, modification_date, id)"),
        QStringLiteral("CREATE INDEX indexed_files_presence_time\n"
                       "    ON indexed_files(is_present, last_seen_at DESC, id DESC)"),
    };
};

TEST_F(DownloadsIndexBulkReconciliationTest, LargeRunsGiveTheSameRowsAndKeepTheSchema)
{
    QList<DownloadFileSnapshot> snapshots = manyFiles(21000);
    EXPECT_EQ(reconcile(snapshots, 100).currentFileCount, 21000);
    EXPECT_EQ(indexDefinitions(), m_schemaIndexes);

    // A few changes among many unchanged files.
    snapshots[5].relativePath = QStringLiteral("Day 5/renamed.txt");
    // Path and file name are separate fields, so an edited snapshot needs both set to remain
    // consistent.
    snapshots[5].fileName = QStringLiteral("renamed.txt");
    snapshots[6].size = 999;
    // Comes after the edits to entries 5 and 6, as removal shifts the entries behind it. Number 1
    // for the new file lies outside the range from 100000 up, so it cannot be paired with the
    // removed file.
    snapshots.removeAt(7);
    snapshots.append(synthetic(QStringLiteral("new.txt"), volume + QStringLiteral("1")));
    EXPECT_EQ(reconcile(snapshots, 200), (DownloadIndexReconciliationSummary{1, 1, 0, 1, 1, 21000}));
    EXPECT_EQ(indexDefinitions(), m_schemaIndexes);

    DownloadFileFilter present;
    present.modificationSortOrder = DownloadFileModificationSortOrder::oldestFirst;
    const auto page = m_store->page(present, std::nullopt, 500);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->totalCount, 21000);
    for (const IndexedDownloadFile& row : page->records)
        EXPECT_EQ(row.lastSeenAt, at(200));
    DownloadFileFilter gone;
    gone.presence = DownloadFilePresenceFilter::unavailable;
    EXPECT_EQ(m_store->count(gone), 1);
}

TEST_F(DownloadsIndexBulkReconciliationTest, LargeScansAreDeduplicatedOrRefusedLikeSmallOnes)
{
    QList<DownloadFileSnapshot> snapshots = manyFiles(21000);
    snapshots.append(snapshots[123]); // an exact duplicate is merged
    EXPECT_EQ(reconcile(snapshots, 100).currentFileCount, 21000);

    DownloadFileSnapshot conflicting = snapshots[456];
    // Entry 456 had size 1 (456 % 13), so its path now occurs with two different sizes, far apart
    // in the list.
    conflicting.size = 12345;
    snapshots.append(conflicting);
    // A real change beside the conflict: if the refused run wrote anything, it would show up as a
    // journalled move.
    snapshots[9].relativePath = QStringLiteral("would be moved.txt");
    const auto refused = m_store->reconcile(snapshots, at(200));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), DownloadsIndexStoreError::conflictingSnapshots());
    EXPECT_TRUE(journal().isEmpty());
    const auto page = m_store->page(DownloadFileFilter{}, std::nullopt, 1);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->records.front().lastSeenAt, at(100));

    // The store goes on working after the refusal.
    snapshots.removeLast();
    // Removing the last entry drops the conflict but leaves the exact duplicate of entry 123,
    // which is merged again. The one move is entry 9, which went from "Day 9" to the top level.
    EXPECT_EQ(reconcile(snapshots, 300), (DownloadIndexReconciliationSummary{0, 0, 1, 0, 0, 21000}));
}

TEST_F(DownloadsIndexBulkReconciliationTest, FailedLargeRunRestoresRowsAndIndexes)
{
    const QList<DownloadFileSnapshot> snapshots = manyFiles(21000);
    reconcile(snapshots, 100);
    rawExecute(QStringLiteral("CREATE TRIGGER refuse_journal BEFORE INSERT ON file_changes "
                              "BEGIN SELECT RAISE(ABORT, 'journal full'); END;"));
    QList<DownloadFileSnapshot> changed = snapshots;
    // One missing file is enough: its journal entry trips the trigger and fails a run that
    // otherwise has nothing to report.
    changed.removeFirst();
    const auto failed = m_store->reconcile(changed, at(200));
    ASSERT_FALSE(failed.has_value());
    // A run that drops and rebuilds indexes must do so inside its transaction; otherwise a failure
    // could leave the table without them, slowing queries while the rows still looked right.
    EXPECT_EQ(indexDefinitions(), m_schemaIndexes);
    DownloadFileFilter present;
    EXPECT_EQ(m_store->count(present), 21000);
    const auto page = m_store->page(present, std::nullopt, 1);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->records.front().lastSeenAt, at(100));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The last sighting of present rows is the pass stamp; rows are written only when they change, and
// a pass may look at part of the tree only.
class DownloadsIndexPassTest : public DownloadsIndexReconciliationTest
{
protected:
    // Reads the column as stored, whereas the store's own reads give present rows the time of the
    // last pass. Comparing the two shows which rows were really written.
    QList<double> storedLastSeen()
    {
        auto connection = SqliteConnection::open(m_data.path(QStringLiteral("index.sqlite")));
        EXPECT_TRUE(connection.has_value());
        auto statement =
            connection->prepare(QStringLiteral("SELECT last_seen_at FROM indexed_files ORDER BY relative_path;"));
        EXPECT_TRUE(statement.has_value());
        QList<double> result;
        while (statement->step() == true)
            result.append(statement->columnDouble(0));
        return result;
    }

    DownloadIndexReconciliationSummary reconcileWithin(const DownloadsIndexScope& scope,
                                                       const QList<DownloadFileSnapshot>& snapshots, qint64 observedAt)
    {
        const auto summary = m_store->reconcile(snapshots, at(observedAt), scope);
        EXPECT_TRUE(summary.has_value()) << (summary ? "" : summary.error().description().toStdString());
        return summary.value_or(DownloadIndexReconciliationSummary{});
    }
};

TEST_F(DownloadsIndexPassTest, UnchangedRowsAreNotRewrittenYetReadAsSeenByTheLastPass)
{
    const QList<DownloadFileSnapshot> three{synthetic(QStringLiteral("a.pdf"), volume + QStringLiteral("1")),
                                            synthetic(QStringLiteral("b.pdf"), volume + QStringLiteral("2")),
                                            synthetic(QStringLiteral("c.pdf"), volume + QStringLiteral("3"))};
    reconcile(three, 100);
    reconcile(three, 200);
    // The second pass wrote no row, yet the store reads all three as seen at 200.
    EXPECT_EQ(storedLastSeen(), (QList<double>{100, 100, 100}));
    for (const IndexedDownloadFile& row : rows())
        EXPECT_EQ(row.lastSeenAt, at(200));

    // b.pdf vanishes at 300: it was last seen by the pass at 200, which it keeps for good; a.pdf
    // changed and is written.
    QList<DownloadFileSnapshot> later{three[0], three[2]};
    // The size goes from 1 to 5, which makes a.pdf the only present row that the pass at 300 has
    // to write.
    later[0].size = 5;
    reconcile(later, 300);
    reconcile(later, 400);
    const auto after = rows();
    EXPECT_EQ(after[QStringLiteral("b.pdf (gone)")].lastSeenAt, at(200));
    EXPECT_EQ(after[QStringLiteral("b.pdf (gone)")].unavailableSince, at(300));
    EXPECT_EQ(after[QStringLiteral("a.pdf")].lastSeenAt, at(400));
    EXPECT_EQ(after[QStringLiteral("c.pdf")].lastSeenAt, at(400));
    // a.pdf was written at 300 when it changed. b.pdf was written in that same pass, but with 200,
    // the last pass that saw it, as later stamps no longer apply to it. c.pdf has not been touched
    // since 100.
    EXPECT_EQ(storedLastSeen(), (QList<double>{300, 200, 100}));

    // A reader of its own (the command line's) sees the same.
    auto reader = DownloadsIndexStore::openReadOnly(m_data.path(QStringLiteral("index.sqlite")));
    ASSERT_TRUE(reader.has_value());
    DownloadFileFilter current;
    const auto page = reader->page(current, std::nullopt, 10);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 2);
    for (const IndexedDownloadFile& row : page->records)
        EXPECT_EQ(row.lastSeenAt, at(400));
}

TEST_F(DownloadsIndexPassTest, APassOverPartOfTheTreeLeavesTheRestAndCountsTheWholeTree)
{
    const QList<DownloadFileSnapshot> start{synthetic(QStringLiteral("top.pdf"), volume + QStringLiteral("1")),
                                            synthetic(QStringLiteral("x/in.pdf"), volume + QStringLiteral("2")),
                                            synthetic(QStringLiteral("x/deep/in.pdf"), volume + QStringLiteral("3")),
                                            synthetic(QStringLiteral("y/out.pdf"), volume + QStringLiteral("4")),
                                            synthetic(QStringLiteral("x0/out.pdf"), volume + QStringLiteral("5"))};
    reconcile(start, 100);

    // x's own entries: in.pdf moved to the top level; nothing else of the tree is looked at.
    DownloadsIndexScope scope;
    // Both ends of the move must be in scope: x to notice that in.pdf has left, the root (the
    // empty path) to see it arrive. x/deep is not covered, so its file may be absent from the scan
    // without being marked as gone.
    scope.addFolder(QStringLiteral("x"));
    scope.addFolder(QString());
    const QList<DownloadFileSnapshot> seen{start[0],
                                           synthetic(QStringLiteral("moved.pdf"), volume + QStringLiteral("2"))};
    EXPECT_EQ(reconcileWithin(scope, seen, 200), (DownloadIndexReconciliationSummary{0, 0, 1, 0, 0, 5}));

    // The whole sub-tree of x: deep/in.pdf is gone, x0 (a sibling whose name begins alike) is not in it.
    DownloadsIndexScope subtree;
    subtree.addSubtree(QStringLiteral("x"));
    // An empty scan speaks only for its scope. x/deep/in.pdf is marked unavailable, and the
    // current count of 4 still covers the whole tree.
    EXPECT_EQ(reconcileWithin(subtree, {}, 300), (DownloadIndexReconciliationSummary{0, 0, 0, 0, 1, 4}));
    const auto after = rows();
    EXPECT_EQ(after.keys(), (QStringList{QStringLiteral("moved.pdf"), QStringLiteral("top.pdf"),
                                         QStringLiteral("x/deep/in.pdf (gone)"), QStringLiteral("x0/out.pdf"),
                                         QStringLiteral("y/out.pdf")}));
    // Neither partial pass looked at y, but the pass time applies to every present row, in scope
    // or not.
    EXPECT_EQ(after[QStringLiteral("y/out.pdf")].lastSeenAt, at(300));
    // Likewise, its last sighting is the pass at 200, although that pass did not look into x/deep.
    EXPECT_EQ(after[QStringLiteral("x/deep/in.pdf (gone)")].lastSeenAt, at(200));

    // The rows of a folder are found through the index, not by reading every row.
    auto connection = SqliteConnection::open(m_data.path(QStringLiteral("index.sqlite")));
    ASSERT_TRUE(connection.has_value());
    auto plan =
        connection->prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM indexed_files WHERE is_present = "
                                           "1 AND rtrim(relative_path, replace(relative_path, '/', '')) = 'x/';"));
    ASSERT_TRUE(plan.has_value());
    QString detail;
    // Column 3 of this output holds the readable description of each step. SQLite uses an index on
    // an expression only if the query spells out the same expression, so the condition above has
    // to match the index definition.
    while (plan->step() == true)
        detail += plan->columnText(3);
    EXPECT_TRUE(detail.contains(QStringLiteral("indexed_files_presence_folder"))) << detail.toStdString();
}

TEST_F(DownloadsIndexPassTest, APartialPassNeedsAFilledIndexAndAScanWithinItsScope)
{
    DownloadsIndexScope scope;
    scope.addFolder(QStringLiteral("x"));
    // Filling an empty index from one folder would mark it as initialised with the rest of the
    // tree absent, and the next whole scan would then report those files as discoveries.
    const auto early =
        m_store->reconcile({synthetic(QStringLiteral("x/a.pdf"), volume + QStringLiteral("1"))}, at(100), scope);
    EXPECT_FALSE(early.has_value());
    EXPECT_EQ(m_store->isInitialized(), false);

    reconcile({synthetic(QStringLiteral("x/a.pdf"), volume + QStringLiteral("1"))}, 100);
    // The file lies below x but not directly in it, and addFolder covers direct entries only, so
    // the scan does not fit its scope.
    const auto outside =
        m_store->reconcile({synthetic(QStringLiteral("x/deeper/b.pdf"), volume + QStringLiteral("2"))}, at(200), scope);
    EXPECT_FALSE(outside.has_value());
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("x/a.pdf")});
    EXPECT_TRUE(journal().isEmpty());
    // A refused pass must not advance the pass time either, or x/a.pdf would read as seen at 200.
    EXPECT_EQ(rows()[QStringLiteral("x/a.pdf")].lastSeenAt, at(100));
}

} // namespace
} // namespace quorvel
