/*
 * Checks how a HistoryStore writes its records to a CSV or JSON file, mostly by comparing the
 * output with literal text. The fixture keeps the database under support/ and the exports under
 * out/ in one temporary tree, so a listing of out/ shows whether a temporary file was left behind.
 * Store tests open the store, usually append records, export, then check the returned count or
 * error and what is on disk. Other tests call HistoryExportEncoder directly, for input that is
 * easier to check without a database. awkwardFailure, legacyMigration and csvPreamble are shared,
 * so changing one alters several expected outputs.
 */
#include "platform/QuorvelTranslations.h"
#include "records/HistoryClassification.h"
#include "records/HistoryExportEncoder.h"
#include "records/HistoryStore.h"

#include "HistoryTestValues.h"
#include "support/TemporaryTree.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Kind = HistoryStoreError::Kind;

using test::utc;
using test::uuid;

// A failed manual move whose name holds every character CSV and JSON must protect, and an older
// imported migration without an error message.
const OperationRecord awkwardFailure(QUuid::fromString(u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
                                     QStringLiteral("a \"q\", b\nc.txt"), QStringLiteral("/d/a \"q\", b\nc.txt"),
                                     QStringLiteral("/d/Day 2024-05-03/a \"q\", b\nc.txt"), utc(1'714'724'130'999),
                                     false, QStringLiteral("无法移动\\“x”\t/"), HistoryFileCategory::document,
                                     HistoryOperationTrigger::manualTopLevel, HistoryOperationKind::fileMove);
// About a month older than awkwardFailure, so it comes second in an export of both. Its absent
// error message shows how the formats treat a missing value: CSV writes an empty quoted field,
// JSON leaves the key out.
const OperationRecord legacyMigration(uuid(7), QStringLiteral("Day 2024-04-01"), QStringLiteral("/d/Day 2024-04-01"),
                                      QStringLiteral("/d/Month 2024-04/Day 2024-04-01"), utc(1'711'958'400'000), true,
                                      std::nullopt, HistoryFileCategory::other, HistoryOperationTrigger::legacyImport,
                                      HistoryOperationKind::managedFolderMigration);

// A UTF-8 byte order mark, then the ten column titles. The titles are not quoted, unlike the
// fields of the records that follow, and they stand in the same order as those fields.
const QByteArray csvPreamble =
    QByteArrayLiteral("\xEF\xBB\xBF") +
    QStringLiteral("ID,文件名,原位置,目标位置,整理时间,结果,文件类型,整理方式,操作类型,失败原因\n").toUtf8();

class HistoryExportTest : public ::testing::Test
{
protected:
    // Opens the database at a fixed path. ReplacesAnExistingFileButKeepsItWhenTheExportFails opens
    // the same path through its own SqliteConnection, so the two must change together.
    HistoryStore openOrFail()
    {
        auto store = HistoryStore::open(m_tree.path(QStringLiteral("support/quorvel-history.sqlite")));
        if (!store)
            ADD_FAILURE() << store.error().description().toStdString();
        return std::move(*store);
    }

    // Names in the export folder, to see that no temporary file stays behind.
    QStringList exportFolderEntries() const
    {
        // QDir::Hidden is needed to see a temporary file whose name starts with a dot. The list is
        // sorted by name, which lets tests compare it with a fixed list. A folder that does not
        // exist gives an empty list too.
        return QDir(m_tree.path(QStringLiteral("out")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // GoogleTest builds a new fixture object for each test, so tests do not share a tree, a
    // database or exported files.
    test::TemporaryTree m_tree;
};

TEST_F(HistoryExportTest, AnEmptyResultWritesOnlyThePreamble)
{
    HistoryStore store = openOrFail();
    m_tree.makeDirectory(QStringLiteral("out"));
    struct Row
    {
        HistoryExportFormat format;
        QByteArray expected;
    };
    // With no records, the JSON opening (bracket, line feed) is followed directly by the closing
    // (line feed, bracket, line feed), which leaves one blank line. CSV has no closing part, so
    // the preamble is the whole file.
    const Row rows[] = {
        {HistoryExportFormat::csv, csvPreamble},
        {HistoryExportFormat::json, QByteArrayLiteral("[\n\n]\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(fileExtension(row.format).toStdString());
        const QString destination = m_tree.path(QStringLiteral("out/history.") + fileExtension(row.format));
        auto exported = store.exportRecords(HistoryFilter{}, destination, row.format);
        ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
        // An empty result is a successful export with a count of zero, and the file is still
        // created.
        EXPECT_EQ(*exported, 0);
        EXPECT_EQ(m_tree.read(QStringLiteral("out/history.") + fileExtension(row.format)), row.expected);
    }
    // Both passes of the loop write to the same folder, so exactly these two files must be left.
    EXPECT_EQ(exportFolderEntries(), (QStringList{QStringLiteral("history.csv"), QStringLiteral("history.json")}));
}

TEST_F(HistoryExportTest, CsvQuotesEveryFieldAndKeepsLineFeedsInside)
{
    HistoryStore store = openOrFail();
    // Appended oldest first, yet awkwardFailure is expected on the first line: the export runs
    // from newest to oldest.
    ASSERT_TRUE(store.append({legacyMigration, awkwardFailure}));
    m_tree.makeDirectory(QStringLiteral("out"));

    auto exported =
        store.exportRecords(HistoryFilter{}, m_tree.path(QStringLiteral("out/history")), HistoryExportFormat::csv);
    ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
    EXPECT_EQ(*exported, 2);
    // A quote inside a field is doubled, so "q" becomes ""q"", while line feed, tab and backslash
    // stay as they are; one record can therefore span several lines of the file. Result, category
    // and trigger appear as Chinese names, but the operation kind as its raw value. The id is in
    // upper case although the constant is parsed from lower case. The time 08:15:30.999 is cut to
    // 08:15:30, not rounded up to 08:15:31.
    const QByteArray expected =
        csvPreamble +
        QStringLiteral("\"3F2504E0-4F89-41D3-9A0C-0305E82C3301\",\"a \"\"q\"\", b\nc.txt\",\"/d/a \"\"q\"\", "
                       "b\nc.txt\",\"/d/Day 2024-05-03/a \"\"q\"\", b\nc.txt\",\"2024-05-03T08:15:30Z\",\"失败\","
                       "\"文档\",\"手动整理\",\"file_move\",\"无法移动\\“x”\t/\"\n"
                       "\"00000000-0000-0000-0000-000000000007\",\"Day 2024-04-01\",\"/d/Day 2024-04-01\","
                       "\"/d/Month 2024-04/Day 2024-04-01\",\"2024-04-01T08:00:00Z\",\"成功\",\"其他\",\"旧版记录\","
                       "\"managed_folder_migration\",\"\"\n")
            .toUtf8();
    // The name is used as given: no extension is added.
    EXPECT_EQ(m_tree.read(QStringLiteral("out/history")), expected);
}

TEST_F(HistoryExportTest, JsonWritesSortedCompactObjectsWithEscapedSlashes)
{
    HistoryStore store = openOrFail();
    ASSERT_TRUE(store.append({legacyMigration, awkwardFailure}));
    m_tree.makeDirectory(QStringLiteral("out"));

    auto exported = store.exportRecords(HistoryFilter{}, m_tree.path(QStringLiteral("out/history.json")),
                                        HistoryExportFormat::json);
    ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
    EXPECT_EQ(*exported, 2);
    // Keys are in alphabetical order and an object takes one line, with a comma after all but the
    // last. Slashes and line feeds are escaped, but Chinese text stays as plain UTF-8. Category
    // and trigger are raw values such as manual_top_level here, not the Chinese names of the CSV.
    // The second object has no errorMessage key because its record has no message.
    const QByteArray expected =
        QStringLiteral(
            "[\n"
            "{\"destinationPath\":\"\\/d\\/Day 2024-05-03\\/a \\\"q\\\", b\\nc.txt\",\"errorMessage\":\"无法移动\\\\“x”"
            "\\t\\/\",\"fileCategory\":\"document\",\"fileName\":\"a \\\"q\\\", "
            "b\\nc.txt\",\"id\":\"3F2504E0-4F89-41D3-"
            "9A0C-0305E82C3301\",\"operationKind\":\"file_move\",\"performedAt\":\"2024-05-03T08:15:30Z\","
            "\"sourcePath\":\"\\/d\\/a \\\"q\\\", b\\nc.txt\",\"succeeded\":false,\"trigger\":\"manual_top_level\"},\n"
            "{\"destinationPath\":\"\\/d\\/Month 2024-04\\/Day 2024-04-01\",\"fileCategory\":\"other\",\"fileName\":"
            "\"Day 2024-04-01\",\"id\":\"00000000-0000-0000-0000-000000000007\",\"operationKind\":"
            "\"managed_folder_migration\",\"performedAt\":\"2024-04-01T08:00:00Z\",\"sourcePath\":\"\\/d\\/Day "
            "2024-04-01\",\"succeeded\":true,\"trigger\":\"legacy_import\"}\n"
            "]\n")
            .toUtf8();
    const QByteArray written = m_tree.read(QStringLiteral("out/history.json"));
    EXPECT_EQ(written, expected);
    // And any JSON reader gets the texts back unchanged.
    const QJsonArray parsed = QJsonDocument::fromJson(written).array();
    // Asserted, not just expected, because the next lines index into the array.
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].toObject().value(u"fileName").toString(), awkwardFailure.fileName);
    EXPECT_EQ(parsed[0].toObject().value(u"errorMessage").toString(), *awkwardFailure.errorMessage);
}

TEST_F(HistoryExportTest, JsonEscapesControlCharactersAndTimestampsDropTheFraction)
{
    OperationRecord record = legacyMigration;
    record.fileName = QStringLiteral("x\x01\x1f\b\f\r\x7fy");
    record.performedAt = utc(-1); // a millisecond before 1970 is still in its last second
    // A record can be encoded without asking the encoder for its preamble first.
    HistoryExportEncoder encoder(HistoryExportFormat::json);
    const auto bytes = encoder.record(record);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->contains(QByteArrayLiteral("\"fileName\":\"x\\u0001\\u001f\\b\\f\\r\x7fy\"")))
        << bytes->toStdString();
    // Dividing -1 by 1000 towards zero would give second 0 and so 1970-01-01T00:00:00Z. The
    // seconds have to be rounded down to -1 instead.
    EXPECT_TRUE(bytes->contains(QByteArrayLiteral("\"performedAt\":\"1969-12-31T23:59:59Z\""))) << bytes->toStdString();
    // A year above 9999 has to keep all its digits. Formatting with Qt::ISODate gives an empty
    // string for such a year, so it could not pass this check.
    EXPECT_EQ(HistoryExportEncoder::timestamp(QDateTime(QDate(12024, 1, 2), QTime(3, 4, 5, 600), QTimeZone::utc())),
              QStringLiteral("12024-01-02T03:04:05Z"));
}

// A lone surrogate cannot come back from the database (SQLite stores UTF-8), so the encoder is
// checked on its own.
TEST(HistoryExportEncoderTest, RefusesTextThatIsNotUtf8)
{
    for (const auto format : {HistoryExportFormat::csv, HistoryExportFormat::json}) {
        SCOPED_TRACE(fileExtension(format).toStdString());
        OperationRecord record = legacyMigration;
        // 0xD800 is the first half of a surrogate pair. Without a second half it has no valid
        // UTF-8 form, so the record must be refused rather than written with a replacement
        // character.
        record.errorMessage = QStringLiteral("bad ") + QChar(0xD800);
        HistoryExportEncoder encoder(format);
        EXPECT_FALSE(encoder.record(record).has_value());
        // The same encoder is used again: a refused record must not stop it from encoding the next
        // one.
        record.errorMessage = QStringLiteral("fine");
        EXPECT_TRUE(encoder.record(record).has_value());
    }
}

// An export is data: on an English desktop the names are shown in English but written as they are
// stored in a Chinese one, so a file reads the same whoever made it.
TEST(HistoryExportEncoderTest, AnEnglishDesktopShowsTranslatedNamesButExportsTheWrittenOnes)
{
    // The object is not passed to any call below; it works by existing. It has to be created
    // before the display names are asked for and stay in scope until the end of the test.
    const QuorvelTranslations english(QuorvelTranslations::Language::english);
    // These two checks prove that English is really active. Without them the Chinese text expected
    // below could match just because no translation was loaded.
    EXPECT_EQ(displayName(HistoryFileCategory::other), QStringLiteral("Other"));
    EXPECT_EQ(displayName(HistoryOperationTrigger::legacyImport), QStringLiteral("Earlier version"));

    HistoryExportEncoder encoder(HistoryExportFormat::csv);
    EXPECT_EQ(encoder.preamble(), csvPreamble);
    const auto line = encoder.record(legacyMigration);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(QString::fromUtf8(*line),
              u'"' + legacyMigration.idText() +
                  QStringLiteral("\",\"Day 2024-04-01\",\"/d/Day 2024-04-01\",\"/d/Month 2024-04/Day 2024-04-01\","
                                 "\"2024-04-01T08:00:00Z\",\"成功\",\"其他\",\"旧版记录\",\"managed_folder_migration\","
                                 "\"\"\n"));
}

TEST_F(HistoryExportTest, AFilterExportsExactlyWhatPagingShowsInTheSameOrder)
{
    HistoryStore store = openOrFail();
    QList<OperationRecord> records;
    // Several share an instant so that the order also depends on the id.
    for (int i = 1; i <= 12; ++i) {
        // Records 3, 6, 9 and 12 fail, and 4, 8 and 12 are images. The time step i / 4 puts 1 to 3
        // in one second, 4 to 7 in the next, 8 to 11 in the third and 12 in the last. Odd numbers
        // are named Report and even ones photo, but the failed even ones, 6 and 12, still have
        // "report" in their error message.
        const bool succeeded = i % 3 != 0;
        records.append(OperationRecord(
            uuid(i), QStringLiteral("%1-%2.txt").arg(i % 2 ? QStringLiteral("Report") : QStringLiteral("photo")).arg(i),
            QStringLiteral("/d/x%1").arg(i), QStringLiteral("/d/Day/x%1").arg(i),
            utc(1'700'000'000'000 + (i / 4) * 1000), succeeded,
            succeeded ? std::nullopt : std::optional(QStringLiteral("report failed")),
            i % 4 ? HistoryFileCategory::document : HistoryFileCategory::image,
            HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove));
    }
    ASSERT_TRUE(store.append(records));
    m_tree.makeDirectory(QStringLiteral("out"));

    // The second filter searches with capitals and surrounding spaces, so both calls must treat
    // these alike. The fourth covers 3, 6 and 9, since the failed record 12 is an image. No record
    // contains "nothing", so the last one covers an empty result.
    const HistoryFilter filters[] = {
        HistoryFilter{},
        HistoryFilter{QStringLiteral("  REPORT "), HistoryOutcomeFilter::all, std::nullopt},
        HistoryFilter{QStringLiteral("report"), HistoryOutcomeFilter::succeeded, HistoryFileCategory::document},
        HistoryFilter{QString(), HistoryOutcomeFilter::failed, HistoryFileCategory::document},
        HistoryFilter{QStringLiteral("nothing"), HistoryOutcomeFilter::all, std::nullopt},
    };
    for (const HistoryFilter& filter : filters) {
        SCOPED_TRACE(QStringLiteral("search \"%1\", outcome %2, category %3")
                         .arg(filter.searchText)
                         .arg(int(filter.outcome))
                         .arg(filter.category ? rawValue(*filter.category) : QStringLiteral("any"))
                         .toStdString());
        QStringList paged;
        // 500 is well above the 12 stored records, so one page can hold the full result.
        auto page = store.page(filter, std::nullopt, 500);
        ASSERT_TRUE(page.has_value());
        for (const OperationRecord& record : page->records)
            paged.append(record.idText());

        // The file name is the same for each filter, so an export also has to replace the one from
        // the pass before.
        auto exported =
            store.exportRecords(filter, m_tree.path(QStringLiteral("out/h.json")), HistoryExportFormat::json);
        ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
        EXPECT_EQ(*exported, paged.size());
        QStringList written;
        for (const auto& value : QJsonDocument::fromJson(m_tree.read(QStringLiteral("out/h.json"))).array())
            written.append(value.toObject().value(u"id").toString());
        // The ids are compared with those from paging, in order, and not with a fixed list. The
        // test shows that both ways agree, not which records a filter ought to match.
        EXPECT_EQ(written, paged);
    }
}

TEST_F(HistoryExportTest, AMissingDestinationFolderFailsClearlyAndCreatesNothing)
{
    HistoryStore store = openOrFail();
    ASSERT_TRUE(store.append({awkwardFailure}));
    // out/ is created but out/missing is not. The listing at the end would be empty for an absent
    // out/ as well, so without this line it would prove nothing.
    m_tree.makeDirectory(QStringLiteral("out"));

    auto exported = store.exportRecords(HistoryFilter{}, m_tree.path(QStringLiteral("out/missing/history.csv")),
                                        HistoryExportFormat::csv);
    ASSERT_FALSE(exported.has_value());
    // The folder is at fault, not the history database.
    const auto* failure = std::get_if<DurableFile::Failure>(&exported.error().cause);
    // get_if gives null when the cause has another type, such as HistoryStoreError, so the test
    // must stop here before failure is read.
    ASSERT_NE(failure, nullptr) << exported.error().description().toStdString();
    // The error names the destination the caller asked for, not the temporary file.
    EXPECT_EQ(failure->path, m_tree.path(QStringLiteral("out/missing/history.csv")));
    const QString description = exported.error().description();
    EXPECT_TRUE(description.contains(QStringLiteral("无法创建临时导出文件"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("out/missing/history.csv"))) << description.toStdString();
    EXPECT_FALSE(description.contains(QStringLiteral("数据库"))) << description.toStdString();
    EXPECT_TRUE(exportFolderEntries().isEmpty());
}

TEST_F(HistoryExportTest, ReplacesAnExistingFileButKeepsItWhenTheExportFails)
{
    HistoryStore store = openOrFail();
    ASSERT_TRUE(store.append({awkwardFailure, legacyMigration}));
    const QString destination = m_tree.writeFile(QStringLiteral("out/history.csv"), QByteArrayLiteral("old content"));

    // An undecodable row is reached after a record has already been written to the temporary file.
    {
        // The inner block ends the life of this second connection before the export starts.
        auto connection = SqliteConnection::open(m_tree.path(QStringLiteral("support/quorvel-history.sqlite")));
        ASSERT_TRUE(connection.has_value());
        // Plain SQL is used because a trigger text like this has no value in the enum an
        // OperationRecord holds. The time of 2.0 is earlier than the other two, so newest-first
        // order reaches this row last, after both good records.
        ASSERT_TRUE(connection->execute(QStringLiteral(
            "INSERT INTO history_records VALUES ('00000000-0000-0000-0000-000000000002', 'odd.zip', '/a', '/b', "
            "2.0, 1, NULL, 'archive', 1, 'bogus_trigger', 'file_move');")));
    }
    auto failed = store.exportRecords(HistoryFilter{}, destination, HistoryExportFormat::csv);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), HistoryExportError{HistoryStoreError(Kind::invalidRecord)});
    EXPECT_EQ(m_tree.read(QStringLiteral("out/history.csv")), QByteArrayLiteral("old content"));
    // The partly written temporary file must be gone as well.
    EXPECT_EQ(exportFolderEntries(), QStringList{QStringLiteral("history.csv")});

    // The odd row is stored as succeeded, so a filter for failed records does not select it.
    // legacyMigration is left out for the same reason, which gives a count of 1.
    auto exported = store.exportRecords(HistoryFilter{QString(), HistoryOutcomeFilter::failed, std::nullopt},
                                        destination, HistoryExportFormat::csv);
    ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
    EXPECT_EQ(*exported, 1);
    const QByteArray replaced = m_tree.read(QStringLiteral("out/history.csv"));
    EXPECT_TRUE(replaced.startsWith(csvPreamble));
    EXPECT_TRUE(replaced.contains("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
    EXPECT_EQ(exportFolderEntries(), QStringList{QStringLiteral("history.csv")});
}

TEST_F(HistoryExportTest, AClosedStoreFailsWithTheClosedText)
{
    HistoryStore store = openOrFail();
    store.close();
    // The folder exists, so the closed store is the one reason for the export to fail.
    m_tree.makeDirectory(QStringLiteral("out"));
    auto exported =
        store.exportRecords(HistoryFilter{}, m_tree.path(QStringLiteral("out/h.csv")), HistoryExportFormat::csv);
    ASSERT_FALSE(exported.has_value());
    // Unlike a missing folder, this comes back as a HistoryStoreError inside the export error. The
    // kind is openDatabase, and the detail text says that the connection is closed.
    EXPECT_EQ(exported.error(),
              HistoryExportError{HistoryStoreError(Kind::openDatabase, QStringLiteral("连接已关闭。"))});
    EXPECT_TRUE(exportFolderEntries().isEmpty());
}

} // namespace
} // namespace quorvel
