/*
 * Exercises LocalMetadataStore against real files in a temporary tree, covering loading, saving,
 * ordering, trimming and refusal. The fixture fixes one storage path; tests either open a store
 * there and change it, or first plant raw bytes at that path and then open it. Results are checked
 * on two sides: the lists the store holds in memory and the bytes on disk, often through a second
 * store opened on the same path. The rule running through the failure tests is that a refused or
 * failed change leaves the store's memory as it was. Helpers build valid records and folders,
 * which single tests then bend into invalid ones.
 */
#include "records/LocalMetadataStore.h"

#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"
#include "support/WithoutPrivileges.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

namespace quorvel {
namespace {

using Kind = LocalMetadataStoreError::Kind;

// Instants here are milliseconds since 1970, while performedAt in the file is seconds since
// 2001-01-01. The two starting points lie 978,307,200 s apart, and the expected values in the
// format tests rest on that offset.
QDateTime utc(qint64 unixMilliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(unixMilliseconds, QTimeZone::utc());
}

// Builds a successful automatic file move in which only id, instant and name vary. The id must be
// well-formed UUID text, because QUuid::fromString gives a null id for anything else instead of
// failing.
OperationRecord record(const char* id, qint64 unixMilliseconds, const QString& name = QStringLiteral("a.zip"))
{
    return OperationRecord(QUuid::fromString(QLatin1String(id)), name, QStringLiteral("/d/") + name,
                           QStringLiteral("/d/Day/") + name, utc(unixMilliseconds), true, std::nullopt, std::nullopt,
                           HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// Leaves out the pending-migration arguments, so the folder is simply at rest. The date is not
// checked on construction: the validation test passes 2023-02-29 through here and expects the
// store to be the one that refuses it.
ManagedDayFolder dayFolder(const QString& date)
{
    return ManagedDayFolder(date, QStringLiteral("Day ") + date,
                            QStringLiteral("v2:00000000-0000-0000-0000-000000000001:7"));
}

class LocalMetadataStoreTest : public ::testing::Test
{
protected:
    // Lies two folders deep in the tree, so a first open also has to create the missing parents.
    QString storagePath() const { return m_tree.path(QStringLiteral("support/nested/quorvel-local-metadata.json")); }

    // Each call reads the file afresh. A second call within a test therefore shows what reached
    // the disk, independent of what an earlier store still holds in memory.
    LocalMetadataStore openOrFail(int limit = LocalMetadataStore::defaultMaximumOperationRecords)
    {
        auto store = LocalMetadataStore::open(storagePath(), limit);
        if (!store)
            ADD_FAILURE() << store.error().description().toStdString();
        return std::move(*store);
    }

    // Bypasses the store, so a test can plant bytes the store would never write. Some tests call
    // this before any open, so it relies on writeFile to create the support/nested folders.
    void writeRaw(const QByteArray& bytes)
    {
        m_tree.writeFile(QStringLiteral("support/nested/quorvel-local-metadata.json"), bytes);
    }
    QByteArray readRaw() const { return m_tree.read(QStringLiteral("support/nested/quorvel-local-metadata.json")); }
    bool fileExists() const { return QFile::exists(storagePath()); }

    // GoogleTest builds a new fixture object for each TEST_F, so every test gets its own tree and
    // no metadata file carries over from one test to the next.
    test::TemporaryTree m_tree;
};

// A missing file counts as an empty state, not as an error. The closing upsert is the
// counter-check: it shows that the file was absent earlier because nothing had changed, not
// because the store was unable to write.
TEST_F(LocalMetadataStoreTest, StartsEmptyWithoutAFileAndWritesOnlyOnChange)
{
    LocalMetadataStore store = openOrFail();
    EXPECT_TRUE(QDir(m_tree.path(QStringLiteral("support/nested"))).exists()); // folder created at once
    EXPECT_EQ(store.state(), LocalMetadataStore::PersistedState{});
    // Comparing with a default PersistedState would pass whatever version that default carries, so
    // the number is pinned separately.
    EXPECT_EQ(store.state().schemaVersion, 1);
    EXPECT_FALSE(fileExists());

    // Changes that change nothing write nothing.
    ASSERT_TRUE(store.removeManagedFolder(QStringLiteral("2024-05-03")));
    ASSERT_TRUE(store.appendOperationRecords({}));
    ASSERT_TRUE(store.clearOperationRecords());
    EXPECT_FALSE(fileExists());

    ASSERT_TRUE(store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-03"))));
    EXPECT_TRUE(fileExists());
}

// Pins the exact bytes: keys in alphabetical order, no whitespace, upper-case ids, text outside
// ASCII left unescaped, folders by day and records newest first. Optional values that are not set
// are left out instead of written as null; the first folder has no directoryIdentity and the
// second record no errorMessage. Any change to the encoder that alters one of these fails here.
TEST_F(LocalMetadataStoreTest, WritesTheDocumentedFormatAndRoundTripsItByteForByte)
{
    // Adjacent literals join into one line of JSON. The second record's performedAt is 978,220,800
    // - 978,307,200 = -86400, so instants before 2001 must survive as negative numbers. The first
    // record is built without a category, and "archive" is derived for a.zip; the second passes
    // its category explicitly.
    const QByteArray expected =
        R"({"managedFolders":[)"
        R"({"dateIdentifier":"2024-04-01","id":"2024-04-01","pendingDestinationExpectedAbsent":true,)"
        R"("pendingRelativePath":"Month 2024-04/Day 2024-04-01","relativePath":"Day 2024-04-01"},)"
        R"({"dateIdentifier":"2024-05-03","directoryIdentity":"v2:abc:1","id":"2024-05-03",)"
        R"("pendingDestinationExpectedAbsent":false,"pendingDestinationIdentity":"v2:abc:2",)"
        R"("pendingRelativePath":"Month 2024-05/Day 2024-05-03","relativePath":"Day 2024-05-03"}],)"
        R"("operationRecords":[)"
        R"({"destinationPath":"/d/Day 2024-01-01/a.zip","errorMessage":"无法移动：权限不足","fileCategory":"archive",)"
        R"("fileName":"a.zip","id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","operationKind":"file_move",)"
        R"("performedAt":725760000.25,"sourcePath":"/d/a.zip","succeeded":false,"trigger":"automatic_download"},)"
        R"({"destinationPath":"/d/Year 2000/x","fileCategory":"other","fileName":"x","id":"00000000-0000-0000-0000-00000000000A",)"
        R"("operationKind":"managed_folder_migration","performedAt":-86400,"sourcePath":"/d/x","succeeded":true,)"
        R"("trigger":"scheduled_migration"}],)"
        R"("schemaVersion":1})";
    {
        // This store is gone at the end of the block, so the one reopened below can know the state
        // only from the file.
        LocalMetadataStore store = openOrFail();
        // Inserted out of order: the file keeps folders by day.
        ASSERT_TRUE(store.upsertManagedFolder(
            ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("Day 2024-05-03"), QStringLiteral("v2:abc:1"),
                             QStringLiteral("Month 2024-05/Day 2024-05-03"), QStringLiteral("v2:abc:2"), false)));
        // The two folders show the two valid forms of a planned migration: a pending path with the
        // identity of an existing destination and the flag false, or, as here, a pending path
        // without identity and the flag true. The validation test shows that having neither is
        // refused.
        ASSERT_TRUE(store.upsertManagedFolder(
            ManagedDayFolder(QStringLiteral("2024-04-01"), QStringLiteral("Day 2024-04-01"), std::nullopt,
                             QStringLiteral("Month 2024-04/Day 2024-04-01"), std::nullopt, true)));
        // 2024-01-01T00:00:00.250Z is 725760000.25 s after 2001-01-01; 2000-12-31 is one day before it.
        ASSERT_TRUE(store.appendOperationRecords(
            {OperationRecord(QUuid::fromString(u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"), QStringLiteral("a.zip"),
                             QStringLiteral("/d/a.zip"), QStringLiteral("/d/Day 2024-01-01/a.zip"),
                             utc(1'704'067'200'250), false, QStringLiteral("无法移动：权限不足"), std::nullopt,
                             HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove),
             OperationRecord(QUuid::fromString(u"00000000-0000-0000-0000-00000000000a"), QStringLiteral("x"),
                             QStringLiteral("/d/x"), QStringLiteral("/d/Year 2000/x"), utc(978'220'800'000), true,
                             std::nullopt, HistoryFileCategory::other, HistoryOperationTrigger::scheduledMigration,
                             HistoryOperationKind::managedFolderMigration)}));
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(readRaw().toStdString(), expected.toStdString());
    }
    // Reloaded, the state is the same, and writing it again gives the same bytes.
    LocalMetadataStore reopened = openOrFail();
    // Sizes are asserted before the lists are indexed, because reading past the end of a QList is
    // undefined; a failed ASSERT ends the test first.
    ASSERT_EQ(reopened.loadManagedFolders().size(), 2);
    ASSERT_EQ(reopened.loadOperations().size(), 2);
    EXPECT_EQ(reopened.loadOperations()[0].performedAt, utc(1'704'067'200'250));
    EXPECT_EQ(reopened.loadOperations()[0].errorMessage, QStringLiteral("无法移动：权限不足"));
    // Encoding the loaded state is checked before the upsert below, so a failure here points at
    // loading or encoding rather than at saving.
    EXPECT_EQ(LocalMetadataStore::encode(reopened.state()), expected);
    ASSERT_TRUE(reopened.upsertManagedFolder(reopened.loadManagedFolders()[0]));
    EXPECT_EQ(readRaw().toStdString(), expected.toStdString());
}

// Fields missing from a record get defaults: trigger becomes legacyImport, the kind becomes
// fileMove, and the category follows from the file name, with .JPG in capitals still giving image.
// Version 7 is accepted and written back unchanged, not reset to 1.
TEST_F(LocalMetadataStoreTest, ReadsFilesOfEarlierVersionsAndKeepsTheirSchemaVersion)
{
    // Differs on purpose from what the store writes itself: another key order, a lower-case id, an
    // explicit null for errorMessage, and no pending flag on the folder.
    writeRaw(
        R"({"schemaVersion":7,"operationRecords":[{"id":"abcdef01-2345-6789-abcd-ef0123456789",)"
        R"("fileName":"Photo.JPG","sourcePath":"/d/Photo.JPG","destinationPath":"/d/Day/Photo.JPG",)"
        R"("performedAt":0.5,"succeeded":true,"errorMessage":null}],)"
        R"("managedFolders":[{"id":"2024-05-03","dateIdentifier":"2024-05-03","relativePath":"Day 2024-05-03"}]})");
    LocalMetadataStore store = openOrFail();
    EXPECT_EQ(store.state().schemaVersion, 7);
    const QList<OperationRecord> operations = store.loadOperations();
    ASSERT_EQ(operations.size(), 1);
    const OperationRecord& legacy = operations[0];
    EXPECT_EQ(legacy.idText(), QStringLiteral("ABCDEF01-2345-6789-ABCD-EF0123456789"));
    EXPECT_EQ(legacy.trigger, HistoryOperationTrigger::legacyImport);
    EXPECT_EQ(legacy.operationKind, HistoryOperationKind::fileMove);
    EXPECT_EQ(legacy.fileCategory, HistoryFileCategory::image);
    // 0.5 s after the start of 2001 is 978,307,200,000 + 500 ms since 1970.
    EXPECT_EQ(legacy.performedAt, utc(978'307'200'500));
    EXPECT_FALSE(legacy.errorMessage.has_value());
    ASSERT_EQ(store.loadManagedFolders().size(), 1);
    EXPECT_FALSE(store.loadManagedFolders()[0].pendingDestinationExpectedAbsent);

    // Removing a folder that exists is a real change and forces a write, which shows that the
    // version survives saving too. Checking the end of the file is enough because schemaVersion
    // sorts last among the top-level keys.
    ASSERT_TRUE(store.removeManagedFolder(QStringLiteral("2024-05-03")));
    EXPECT_TRUE(readRaw().endsWith(R"("schemaVersion":7})"));
}

// A file that cannot be understood must make open fail instead of starting empty, since the next
// save from an empty state would wipe out the user's history.
TEST_F(LocalMetadataStoreTest, RefusesCorruptOrInvalidFilesAndNeverReplacesThem)
{
    // The closing brace is missing on purpose: rows append one more key and then close the object
    // themselves, so the added key is the only thing wrong with the record.
    const QByteArray validRecord =
        R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","fileName":"a","sourcePath":"/a","destinationPath":"/b",)"
        R"("performedAt":1,"succeeded":true)";
    // Wraps a single object in an otherwise valid document, so a refusal can only come from that
    // object. withFolder does the same for the other list.
    const auto withRecord = [](const QByteArray& object) {
        return R"({"schemaVersion":1,"managedFolders":[],"operationRecords":[)" + object + "]}";
    };
    const auto withFolder = [](const QByteArray& object) {
        return R"({"schemaVersion":1,"operationRecords":[],"managedFolders":[)" + object + "]}";
    };
    struct Row
    {
        const char* label;
        QByteArray bytes;
        // Dotted path to the refused value, with the array index in brackets. It is empty when the
        // bytes are not JSON or the top level is not an object, because no key has been reached by
        // then.
        const char* codingPath;
    };
    // A value of the wrong JSON type is reported at its own key, but a folder that breaks a rule
    // as a whole is reported at dateIdentifier, even when its path is at fault. Names of triggers,
    // categories and kinds are case-sensitive, so "Image" is refused. The half-planned folder has
    // a pending path but neither identity nor flag, and a missing flag counts as false. The braced
    // id needs a row because QUuid::fromString accepts braces.
    const Row rows[] = {
        {"empty file", QByteArray(), ""},
        {"truncated", R"({"schemaVersion":1,"managedFolders":[)", ""},
        {"not an object", "[]", ""},
        {"missing folders", R"({"schemaVersion":1,"operationRecords":[]})", "managedFolders"},
        {"missing records", R"({"schemaVersion":1,"managedFolders":[]})", "operationRecords"},
        {"missing version", R"({"managedFolders":[],"operationRecords":[]})", "schemaVersion"},
        {"version as text", R"({"schemaVersion":"1","managedFolders":[],"operationRecords":[]})", "schemaVersion"},
        {"fractional version", R"({"schemaVersion":1.5,"managedFolders":[],"operationRecords":[]})", "schemaVersion"},
        {"folders not array", R"({"schemaVersion":1,"managedFolders":{},"operationRecords":[]})", "managedFolders"},
        {"folder id differs",
         withFolder(R"({"id":"2024-05-04","dateIdentifier":"2024-05-03","relativePath":"Day 2024-05-03"})"),
         "managedFolders[0].dateIdentifier"},
        {"folder impossible day",
         withFolder(R"({"id":"2023-02-29","dateIdentifier":"2023-02-29","relativePath":"Day"})"),
         "managedFolders[0].dateIdentifier"},
        {"folder path escapes",
         withFolder(R"({"id":"2024-05-03","dateIdentifier":"2024-05-03","relativePath":"a/.."})"),
         "managedFolders[0].dateIdentifier"},
        {"folder half-planned migration",
         withFolder(
             R"({"id":"2024-05-03","dateIdentifier":"2024-05-03","relativePath":"a","pendingRelativePath":"b"})"),
         "managedFolders[0].dateIdentifier"},
        {"folder flag as text",
         withFolder(R"({"id":"2024-05-03","dateIdentifier":"2024-05-03","relativePath":"a",)"
                    R"("pendingDestinationExpectedAbsent":"false"})"),
         "managedFolders[0].pendingDestinationExpectedAbsent"},
        {"record unknown trigger", withRecord(validRecord + R"(,"trigger":"Automatic_download"})"),
         "operationRecords[0].trigger"},
        {"record unknown category", withRecord(validRecord + R"(,"fileCategory":"Image"})"),
         "operationRecords[0].fileCategory"},
        {"record unknown kind", withRecord(validRecord + R"(,"operationKind":"move"})"),
         "operationRecords[0].operationKind"},
        {"record succeeded as number",
         withRecord(R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","fileName":"a","sourcePath":"/a",)"
                    R"("destinationPath":"/b","performedAt":1,"succeeded":1})"),
         "operationRecords[0].succeeded"},
        {"record date as text",
         withRecord(R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","fileName":"a","sourcePath":"/a",)"
                    R"("destinationPath":"/b","performedAt":"2024-01-01","succeeded":true})"),
         "operationRecords[0].performedAt"},
        {"record date out of range",
         withRecord(R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","fileName":"a","sourcePath":"/a",)"
                    R"("destinationPath":"/b","performedAt":1e300,"succeeded":true})"),
         "operationRecords[0].performedAt"},
        {"record braced id",
         withRecord(R"({"id":"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}","fileName":"a","sourcePath":"/a",)"
                    R"("destinationPath":"/b","performedAt":1,"succeeded":true})"),
         "operationRecords[0].id"},
        {"record without name",
         withRecord(R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","sourcePath":"/a",)"
                    R"("destinationPath":"/b","performedAt":1,"succeeded":true})"),
         "operationRecords[0].fileName"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        writeRaw(row.bytes);
        auto store = LocalMetadataStore::open(storagePath());
        // Must end the test on failure, since error() may be read only when the result holds no
        // store.
        ASSERT_FALSE(store.has_value());
        EXPECT_EQ(store.error().kind, Kind::corruptData);
        EXPECT_EQ(store.error().codingPath.toStdString(), row.codingPath);
        EXPECT_FALSE(store.error().description().isEmpty());
        EXPECT_EQ(readRaw(), row.bytes); // left exactly as it was
    }

    // Same content as the "folder id differs" row; here the wording shown for a refused folder is
    // pinned.
    writeRaw(withFolder(R"({"id":"2024-05-04","dateIdentifier":"2024-05-03","relativePath":"Day 2024-05-03"})"));
    EXPECT_EQ(LocalMetadataStore::open(storagePath()).error().description(),
              QStringLiteral("Managed day folder identity, path, or pending migration is invalid."));

    // A folder standing where the file belongs is a file-system error, not an empty state.
    QFile::remove(storagePath());
    // The directory takes the file's own name, so the file written just above has to be removed
    // first.
    m_tree.makeDirectory(QStringLiteral("support/nested/quorvel-local-metadata.json"));
    auto blocked = LocalMetadataStore::open(storagePath());
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().kind, Kind::fileSystem);
}

// Trimming on load affects only what the store returns; the file shrinks at the next write. Both
// halves matter: opening with a small limit must not destroy records by itself, yet a later save
// stores only the kept ones.
TEST_F(LocalMetadataStoreTest, KeepsTheNewestRecordsUpToTheLimit)
{
    // Filled oldest first, the reverse of the order the store returns, so the test would notice if
    // sorting were skipped.
    QList<OperationRecord> many;
    for (int i = 0; i < 250; ++i)
        many.append(record("00000000-0000-0000-0000-000000000000", 1'000'000 + i * 1000));
    // Gives the records different ids. The instants are one second apart, so the random ids never
    // decide the order and the expected results stay fixed.
    for (int i = 0; i < 250; ++i)
        many[i].id = QUuid::createUuid();
    {
        // A limit of 1000 is above the 250 records, so the file holds them all before a store with
        // a smaller limit opens it.
        LocalMetadataStore large = openOrFail(1000);
        ASSERT_TRUE(large.appendOperationRecords(many));
    }
    const QByteArray fullFile = readRaw();

    LocalMetadataStore store = openOrFail(100);
    const QList<OperationRecord> kept = store.loadOperations();
    ASSERT_EQ(kept.size(), 100);
    // Of i = 0 to 249, the newest hundred are 249 down to 150, and 249 - 150 + 1 = 100.
    EXPECT_EQ(kept.first().performedAt, utc(1'000'000 + 249 * 1000));
    EXPECT_EQ(kept.last().performedAt, utc(1'000'000 + 150 * 1000));
    EXPECT_EQ(readRaw(), fullFile); // loading never rewrites

    // Instant 0 is older than every kept record, so the new one becomes number 101 and is cut.
    ASSERT_TRUE(store.appendOperationRecord(record("FFFFFFFF-0000-0000-0000-000000000000", 0)));
    EXPECT_EQ(store.loadOperations().size(), 100); // the older new record falls off at once
    // The large limit reveals whether older records are still in the file. The list store returns
    // is the same before and after the append, yet the file must go from 250 records to 100;
    // skipping the write because that list looks unchanged would fail here.
    LocalMetadataStore reread = openOrFail(1000);
    EXPECT_EQ(reread.loadOperations(), store.loadOperations());

    // A limit below one keeps one record.
    LocalMetadataStore single = openOrFail(0);
    EXPECT_EQ(single.maximumOperationRecords(), 1);
    EXPECT_EQ(single.loadOperations().size(), 1);
}

// Instants sort newest first, ties by ascending id. FFFFFFFF at 9000 leads, the three records at
// 5000 follow as 0, A, B, and the limit of 3 cuts B. The tie-break thus also decides which record
// is lost, so it has to be deterministic.
TEST_F(LocalMetadataStoreTest, EqualInstantsAreOrderedByUpperCaseIdText)
{
    // As text "0…" < "A…" < "B…"; a numeric or lower-case comparison would order them otherwise.
    const QList<OperationRecord> sorted = LocalMetadataStore::mostRecent(
        {record("b0000000-0000-0000-0000-000000000000", 5000), record("a0000000-0000-0000-0000-000000000000", 5000),
         record("00000000-0000-0000-0000-000000000001", 5000), record("ffffffff-0000-0000-0000-000000000000", 9000)},
        3);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].idText(), QStringLiteral("FFFFFFFF-0000-0000-0000-000000000000"));
    EXPECT_EQ(sorted[1].idText(), QStringLiteral("00000000-0000-0000-0000-000000000001"));
    EXPECT_EQ(sorted[2].idText(), QStringLiteral("A0000000-0000-0000-0000-000000000000"));
}

// Each bad folder goes through both upsertManagedFolder and replaceManagedFolders, which must
// refuse it with the same kind of error.
TEST_F(LocalMetadataStoreTest, ValidationErrorsChangeNothing)
{
    LocalMetadataStore store = openOrFail();
    ASSERT_TRUE(store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-01"))));
    // Taken after one successful save, so the last check compares against real content and not
    // against a missing file.
    const QByteArray before = readRaw();

    // Only the id is changed, so it no longer equals dateIdentifier. The expected message names
    // the date, 2024-05-03, and not the differing id.
    ManagedDayFolder otherId = dayFolder(QStringLiteral("2024-05-03"));
    otherId.id = QStringLiteral("2024-05-04");
    struct Row
    {
        ManagedDayFolder folder;
        Kind kind;
        const char* description;
    };
    // QString() is a value that is present but empty, unlike std::nullopt: a folder may have no
    // identity, but not an empty one. This also holds for the pending identity, which is reported
    // as invalidDirectoryIdentity and not as a migration error. A bad pending path such as "./x"
    // is a migration error, while a bad current path gets its own kind.
    const Row rows[] = {
        {dayFolder(QStringLiteral("2023-02-29")), Kind::invalidDateIdentifier,
         "Invalid managed-folder date identifier: 2023-02-29"},
        {otherId, Kind::invalidDateIdentifier, "Invalid managed-folder date identifier: 2024-05-03"},
        {ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("2024/05//03"), std::nullopt),
         Kind::invalidRelativePath, "Invalid managed-folder relative path: 2024/05//03"},
        {ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("Day"), QString()),
         Kind::invalidDirectoryIdentity, "Managed-folder directory identity is invalid."},
        {ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("Day"), std::nullopt, QStringLiteral("x"),
                          QString(), false),
         Kind::invalidDirectoryIdentity, "Managed-folder directory identity is invalid."},
        {ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("Day"), std::nullopt, QStringLiteral("x"),
                          std::nullopt, false),
         Kind::invalidPendingMigration, "Managed-folder pending migration is invalid."},
        {ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("Day"), std::nullopt, QStringLiteral("./x"),
                          std::nullopt, true),
         Kind::invalidPendingMigration, "Managed-folder pending migration is invalid."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        auto upserted = store.upsertManagedFolder(row.folder);
        ASSERT_FALSE(upserted.has_value());
        EXPECT_EQ(upserted.error().kind, row.kind);
        EXPECT_EQ(upserted.error().description().toStdString(), row.description);
        // The valid folder comes first to show that replacing is all or nothing: 2024-06-01 must
        // not be stored before the bad entry is found.
        auto replaced = store.replaceManagedFolders({dayFolder(QStringLiteral("2024-06-01")), row.folder});
        ASSERT_FALSE(replaced.has_value());
        EXPECT_EQ(replaced.error().kind, row.kind);
    }

    // The repeated day differs in path and is not adjacent to the first. The store must refuse the
    // list instead of letting one entry silently win.
    auto duplicate = store.replaceManagedFolders(
        {dayFolder(QStringLiteral("2024-06-01")), dayFolder(QStringLiteral("2024-06-02")),
         ManagedDayFolder(QStringLiteral("2024-06-01"), QStringLiteral("Other"), std::nullopt)});
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error().description(), QStringLiteral("Duplicate managed-folder date identifier: 2024-06-01"));

    EXPECT_EQ(store.loadManagedFolders(), QList<ManagedDayFolder>{dayFolder(QStringLiteral("2024-05-01"))});
    EXPECT_EQ(readRaw(), before);
}

// The day is the key of a folder: upserting a known day replaces its entry, an unknown day adds
// one, and the list stays sorted by day however the folders arrive.
TEST_F(LocalMetadataStoreTest, UpsertReplacesInPlaceAndReplaceAndRemoveWork)
{
    LocalMetadataStore store = openOrFail();
    ASSERT_TRUE(store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-03"))));
    ASSERT_TRUE(store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-01"))));
    // Same day as the first folder with a new path and identity, so the list must still have two
    // entries afterwards.
    ManagedDayFolder moved(QStringLiteral("2024-05-03"), QStringLiteral("Month 2024-05/Day 2024-05-03"),
                           QStringLiteral("v2:x:9"));
    ASSERT_TRUE(store.upsertManagedFolder(moved));
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // macro argument separator.
    EXPECT_EQ(store.loadManagedFolders(), (QList<ManagedDayFolder>{dayFolder(QStringLiteral("2024-05-01")), moved}));

    ASSERT_TRUE(store.replaceManagedFolders(
        {dayFolder(QStringLiteral("2024-07-01")), dayFolder(QStringLiteral("2024-06-01"))}));
    EXPECT_EQ(store.loadManagedFolders(), (QList<ManagedDayFolder>{dayFolder(QStringLiteral("2024-06-01")),
                                                                   dayFolder(QStringLiteral("2024-07-01"))}));
    ASSERT_TRUE(store.removeManagedFolder(QStringLiteral("2024-06-01")));
    // A new store reads the file while the first one is still alive, so this proves that the
    // removal was saved and not only made in memory.
    EXPECT_EQ(openOrFail().loadManagedFolders(), QList<ManagedDayFolder>{dayFolder(QStringLiteral("2024-07-01"))});

    ASSERT_TRUE(store.appendOperationRecord(record("3F2504E0-4F89-41D3-9A0C-0305E82C3301", 1000)));
    // Unlike in the empty-store test, there is a record to drop here, so clearing has to reach the
    // file.
    ASSERT_TRUE(store.clearOperationRecords());
    EXPECT_TRUE(openOrFail().loadOperations().isEmpty());
}

// The new state may replace the one in memory only after the write has succeeded. Otherwise the
// store would report folders or records that are lost on the next start.
TEST_F(LocalMetadataStoreTest, FailedWriteKeepsMemoryAndFileAsTheyWere)
{
    LocalMetadataStore store = openOrFail();
    ASSERT_TRUE(store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-01"))));

    // Something that cannot be replaced now stands where the file belongs.
    ASSERT_TRUE(QFile::remove(storagePath()));
    // Creates a directory with the file's name and puts a file in it. POSIX rename does not
    // replace a directory with a regular file, and the content also keeps the directory from being
    // removed as an empty one.
    m_tree.writeFile(QStringLiteral("support/nested/quorvel-local-metadata.json/blocker"));

    auto failed = store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-02")));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, Kind::fileSystem);
    // The day saved earlier is still in memory although its file is gone, and the day that failed
    // has not been added.
    EXPECT_EQ(store.loadManagedFolders(), QList<ManagedDayFolder>{dayFolder(QStringLiteral("2024-05-01"))});
    EXPECT_FALSE(store.appendOperationRecord(record("3F2504E0-4F89-41D3-9A0C-0305E82C3301", 1)).has_value());
    EXPECT_TRUE(store.loadOperations().isEmpty());
    // The store must not clear away what blocks it to make the write succeed.
    EXPECT_TRUE(m_tree.exists(QStringLiteral("support/nested/quorvel-local-metadata.json/blocker")));
}

// A saved change must survive a power loss, which takes syncing the folder after the rename. A
// folder that can be written but not opened (no read permission) cannot be synced: the change
// counts as not saved and memory keeps the old state.
TEST_F(LocalMetadataStoreTest, ChangeWhoseFolderCannotBeSyncedIsNotSaved)
{
    // Opened while permissions are still normal, because opening creates support/nested; only the
    // change made later should meet the restricted folder.
    LocalMetadataStore store = openOrFail();
    const QString folder = m_tree.path(QStringLiteral("support/nested"));
    // Open to every user (the change may run as "nobody"), the holding folder without read permission.
    for (const QString& passage : {m_tree.root(), m_tree.path(QStringLiteral("support"))})
        ASSERT_EQ(::chmod(PosixPath::encode(passage).constData(), 0755), 0);
    // 0333 grants write and search but not read: files can be created and renamed inside, but
    // opening the folder itself for reading, as syncing requires, fails with EACCES.
    ASSERT_EQ(::chmod(PosixPath::encode(folder).constData(), 0333), 0);

    // Root bypasses permission bits, so the change has to run without privileges for the sync to
    // fail. Error text and folder count are joined because the helper returns a single text; the
    // count is taken right after the attempt and shows what memory holds then.
    const QString outcome = test::textWithoutPrivileges([&store] {
        const auto saved = store.upsertManagedFolder(dayFolder(QStringLiteral("2024-05-01")));
        return (saved ? QStringLiteral("saved") : saved.error().description()) + QStringLiteral(" | ") +
               QString::number(store.loadManagedFolders().size());
    });
    // Access is restored before the result is checked, so the folder can be read and removed again
    // whatever the outcome.
    ASSERT_EQ(::chmod(PosixPath::encode(folder).constData(), 0700), 0);
    // The trailing 0 is the folder count: the unsynced day was not kept in memory.
    EXPECT_EQ(outcome, QStringLiteral("Cannot sync folder “") + folder + QStringLiteral("”: ") +
                           PosixFileSystem::errorDescription(EACCES) + QStringLiteral(" | 0"));
}

} // namespace
} // namespace quorvel
