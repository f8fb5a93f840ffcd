/*
 * Fills the history and index databases, then runs the history, files and export commands over
 * them and compares exit codes, output and database bytes. The fixture writes both stores and
 * closes them before a test begins, and the sandbox runs the program over the same data home. One
 * test drives LibraryCommandRunner directly instead, so that it can switch the progress output on
 * and off. The expected counts and timestamps follow from the numbers given to record() and
 * snapshot().
 */
#include "ProgramSandbox.h"
#include "app/LibraryCommandRunner.h"
#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"
#include "support/IndexSnapshot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Returns a marker for a file that cannot be opened, so that it does not compare equal to an empty
// one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One number fixes both identity and age: 7 gives an id ending in 000000000007 and a time 7
// seconds after the base, so higher numbers are newer. A failure text is present exactly when
// succeeded is false.
OperationRecord record(int number, const QString& name, bool succeeded)
{
    return OperationRecord(QUuid::fromString(u"00000000-0000-0000-0000-%1"_s.arg(number, 12, 10, QLatin1Char('0'))),
                           name, u"/home/u/Downloads/"_s + name, u"/home/u/Downloads/2026-12-15/"_s + name,
                           QDateTime::fromSecsSinceEpoch(1'765'000'000 + number, QTimeZone::utc()), succeeded,
                           succeeded ? std::nullopt : std::optional(u"无法移动文件"_s), HistoryFileCategory::document,
                           HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// The time is in seconds since the epoch; the files listing prints it and sorts by it.
DownloadFileSnapshot snapshot(const QString& relativePath, qint64 modifiedAt)
{
    return test::indexSnapshot(relativePath, modifiedAt, HistoryFileCategory::image);
}

class LibraryCommandProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sandbox.isValid());
        // The program is given no database path, so the folder and file names here must match the
        // ones it looks for itself.
        const QString folder = m_sandbox.dataHome() + u"/com.tessmark.Quorvel"_s;
        m_historyPath = folder + u"/quorvel-history.sqlite"_s;
        m_indexPath = folder + u"/quorvel-download-index.sqlite"_s;
        // Written and closed as a stopped instance leaves them.
        auto history = HistoryStore::open(m_historyPath);
        ASSERT_TRUE(history.has_value());
        QList<OperationRecord> records;
        // Numbers divisible by 40 are reports (40, 80, 120) and those divisible by 60 failed (60,
        // 120). That makes three hits for the search, 118 successes, and record 120 both a report
        // and a failure.
        for (int i = 1; i <= 120; ++i)
            records.append(record(i, i % 40 == 0 ? u"报告-%1.pdf"_s.arg(i) : u"photo-%1.jpg"_s.arg(i), i % 60 != 0));
        ASSERT_TRUE(history->append(records).has_value());
        auto index = DownloadsIndexStore::open(m_indexPath);
        ASSERT_TRUE(index.has_value());
        // The first file is 100 seconds newer than the second, which decides their order in the
        // listings.
        ASSERT_TRUE(index
                        ->reconcile({snapshot(u"2026-12-15/holiday.png"_s, 1'765'000'100),
                                     snapshot(u"2026-12-14/receipt.png"_s, 1'765'000'000)},
                                    QDateTime::fromSecsSinceEpoch(1'765'000'200, QTimeZone::utc()))
                        .has_value());
    }

    // The database files and whatever lies beside them.
    QMap<QString, QByteArray> databaseFiles() const
    {
        // Keyed by file name, so two results are equal only if the same files hold the same bytes.
        // A file added or removed between two calls shows up as well.
        QMap<QString, QByteArray> files;
        const QDir folder(QFileInfo(m_historyPath).path());
        for (const QString& name : folder.entryList(QDir::Files))
            files.insert(name, contents(folder.filePath(name)));
        return files;
    }

    ProgramSandbox m_sandbox;
    QString m_historyPath;
    QString m_indexPath;
};

TEST_F(LibraryCommandProgramTest, ListsAndExportsWithoutAnInstanceAndLeavesTheDatabasesUntouched)
{
    const auto before = databaseFiles();
    // Makes sure the closed stores left no side files. Otherwise the comparison at the end would
    // accept those that were there from the start.
    ASSERT_EQ(before.keys(), (QStringList{u"quorvel-download-index.sqlite"_s, u"quorvel-history.sqlite"_s}));

    const auto history = m_sandbox.run({u"history"_s, u"报告"_s, u"--json"_s});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    const QJsonObject listed = QJsonDocument::fromJson(history.out.toUtf8()).object();
    EXPECT_EQ(listed.value(u"totalCount"_s).toInt(), 3) << history.out.toStdString();
    const QJsonArray records = listed.value(u"records"_s).toArray();
    ASSERT_EQ(records.size(), 3);
    // Newest first: 120, 80, 40. Number 120 is also divisible by 60, hence the failed outcome
    // below.
    EXPECT_EQ(records.at(0).toObject().value(u"fileName"_s).toString(), u"报告-120.pdf"_s);
    EXPECT_EQ(records.at(0).toObject().value(u"succeeded"_s), QJsonValue(false));
    EXPECT_EQ(records.at(2).toObject().value(u"fileName"_s).toString(), u"报告-40.pdf"_s);

    const auto limited = m_sandbox.run({u"history"_s, u"--outcome"_s, u"succeeded"_s, u"--limit"_s, u"2"_s});
    ASSERT_EQ(limited.exitCode, 0) << limited.err.toStdString();
    // Two records and the summary line.
    EXPECT_EQ(limited.out.count(u'\n'), 3) << limited.out.toStdString();
    // Record 120 failed, so 119 is the newest success, and 1765000119 seconds after the epoch is
    // 05:48:39 UTC on that day.
    EXPECT_TRUE(limited.out.startsWith(u"2025-12-06T05:48:39Z\tok\tphoto-119.jpg\t"_s)) << limited.out.toStdString();
    // The total counts the matches before the limit is applied: 120 records less the two failures.
    EXPECT_TRUE(limited.out.endsWith(u"2 of 118 records\n"_s)) << limited.out.toStdString();

    // The search ignores case: the upper-case text has to find both names ending in .png.
    const auto files = m_sandbox.run({u"files"_s, u"PNG"_s, u"--json"_s});
    ASSERT_EQ(files.exitCode, 0) << files.err.toStdString();
    const QJsonArray indexed = QJsonDocument::fromJson(files.out.toUtf8()).object().value(u"records"_s).toArray();
    ASSERT_EQ(indexed.size(), 2) << files.out.toStdString();
    EXPECT_EQ(indexed.at(0).toObject().value(u"relativePath"_s).toString(), u"2026-12-15/holiday.png"_s);
    const auto oldest = m_sandbox.run({u"files"_s, u"--oldest-first"_s});
    ASSERT_EQ(oldest.exitCode, 0) << oldest.err.toStdString();
    EXPECT_LT(oldest.out.indexOf(u"receipt.png"_s), oldest.out.indexOf(u"holiday.png"_s)) << oldest.out.toStdString();

    const QString exported = m_sandbox.home() + u"/history.csv"_s;
    const auto exportRun = m_sandbox.run({u"export"_s, u"csv"_s, exported});
    ASSERT_EQ(exportRun.exitCode, 0) << exportRun.err.toStdString();
    EXPECT_EQ(exportRun.out, u"已导出 120 条整理记录。\n"_s);
    EXPECT_EQ(contents(exported).count('\n'), 121); // the header and one line per record

    EXPECT_EQ(databaseFiles(), before); // byte for byte, and no log or shared-memory file beside them
}

TEST_F(LibraryCommandProgramTest, RefusesANewerDatabaseAndReportsBadArguments)
{
    {
        // Sets the version through a bare connection, past HistoryStore. The block closes it
        // before the snapshot is taken, so the raised version is part of the state that must stay
        // the same.
        auto connection = SqliteConnection::open(m_historyPath);
        ASSERT_TRUE(connection.has_value());
        ASSERT_TRUE(connection->execute(u"PRAGMA user_version = 5;"_s));
    }
    const auto before = databaseFiles();
    const auto newer = m_sandbox.run({u"history"_s});
    EXPECT_EQ(newer.exitCode, 1);
    EXPECT_TRUE(newer.err.contains(u"整理历史数据库版本 5 高于当前应用支持的版本。"_s)) << newer.err.toStdString();
    const auto exportRun = m_sandbox.run({u"export"_s, u"json"_s, m_sandbox.home() + u"/out.json"_s});
    EXPECT_EQ(exportRun.exitCode, 1);
    EXPECT_TRUE(exportRun.err.startsWith(u"quorvel: 导出整理记录失败："_s)) << exportRun.err.toStdString();
    // The refused export leaves no file at the target, not even an empty one.
    EXPECT_FALSE(QFile::exists(m_sandbox.home() + u"/out.json"_s));
    EXPECT_EQ(databaseFiles(), before);

    // An unknown format, a missing target, a limit of zero, two options their verb does not take,
    // and a second search text. Such calls end with 2, which sets them apart from the 1 of a
    // well-formed command that failed.
    for (const QStringList& arguments :
         {QStringList{u"export"_s, u"xml"_s, u"out.xml"_s}, QStringList{u"export"_s, u"csv"_s},
          QStringList{u"history"_s, u"--limit"_s, u"0"_s}, QStringList{u"files"_s, u"--outcome"_s, u"failed"_s},
          QStringList{u"status"_s, u"--limit"_s, u"3"_s}, QStringList{u"history"_s, u"a"_s, u"b"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(m_sandbox.run(arguments).exitCode, 2);
    }
}

// A long export says how far it got on the error stream, and ends that line before the result;
// where nobody watches a terminal it prints nothing there.
TEST(LibraryExportProgress, ALongExportReportsItsProgressOnlyWhenAsked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString historyPath = folder.filePath(u"history.sqlite"_s);
    // Two full intervals and five records more. The expected text has steps at 10000 and 20000, so
    // the total is 20005, and the last five records bring no further step.
    const qint64 total = 2 * HistoryStore::exportProgressInterval + 5;
    {
        // The store ends with the block, so the database is closed before the runner opens it.
        auto history = HistoryStore::open(historyPath);
        ASSERT_TRUE(history.has_value());
        QList<OperationRecord> records;
        for (int i = 1; i <= total; ++i)
            records.append(record(i, u"file-%1.pdf"_s.arg(i), true));
        ASSERT_TRUE(history->append(records).has_value());
    }
    for (const bool showsProgress : {true, false}) {
        SCOPED_TRACE(showsProgress);
        // New strings and streams in each pass keep the output of one setting out of the check of
        // the other.
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        LibraryCommandRunner runner(historyPath, folder.filePath(u"index.sqlite"_s), outStream, errStream);
        runner.setShowsProgress(showsProgress);
        LibraryCommandRequest request;
        request.kind = LibraryCommandRequest::Kind::exportHistory;
        // The flag is part of the name, so the second pass does not meet the export of the first.
        request.exportPath = folder.filePath(u"export-%1.csv"_s.arg(showsProgress));
        EXPECT_EQ(runner.run(request, false), ExitCode::success);
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(out, u"已导出 %1 条整理记录。\n"_s.arg(total));
        // Each step begins with a carriage return and so overwrites the one before it; the single
        // newline comes after the last. One arg() call fills in both places marked %1.
        const QString expectedProgress = u"\r正在导出整理记录：10000 / %1\r正在导出整理记录：20000 / %1\n"_s.arg(total);
        EXPECT_EQ(err, showsProgress ? expectedProgress : QString());
    }
}

// A stranger chose these names: printed raw, the first would retitle the terminal and forge a line.
TEST_F(LibraryCommandProgramTest, TextListingsShowControlCharactersInNamesEscaped)
{
    // An escape sequence closed by a bell, then a newline and text with tabs laid out like a row
    // of the files listing: time, state, name.
    const QString hostile = u"a\x1b]0;owned\x07\n2026-12-15T00:00:00Z\tpresent\tforged.png"_s;
    // What a text listing has to print instead: the byte 0x1b becomes the four visible characters
    // \x1b, and a newline becomes a backslash and an n.
    const QString shown = u"a\\x1b]0;owned\\x07\\n2026-12-15T00:00:00Z\\tpresent\\tforged.png"_s;
    {
        auto index = DownloadsIndexStore::open(m_indexPath);
        ASSERT_TRUE(index.has_value());
        ASSERT_TRUE(index
                        ->reconcile({snapshot(u"2026-12-15/"_s + hostile, 1'765'000'300)},
                                    QDateTime::fromSecsSinceEpoch(1'765'000'400, QTimeZone::utc()))
                        .has_value());
        auto history = HistoryStore::open(m_historyPath);
        ASSERT_TRUE(history.has_value());
        // Number 500 lies beyond the 1 to 120 already stored, so its id is new. The record is a
        // failed one, which makes the row end with the failure text.
        ASSERT_TRUE(history->append({record(500, hostile, false)}).has_value());
    }

    const auto files = m_sandbox.run({u"files"_s, u"forged"_s});
    ASSERT_EQ(files.exitCode, 0) << files.err.toStdString();
    // Compares the whole output, so a forged extra row cannot slip through. The time 1765000300 is
    // 05:51:40 UTC.
    EXPECT_EQ(files.out, u"2025-12-06T05:51:40Z\tpresent\t2026-12-15/"_s + shown + u"\n1 of 1 files\n"_s)
        << files.out.toStdString();

    const auto history = m_sandbox.run({u"history"_s, u"forged"_s});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    // One row and the summary; a raw newline in the name or in a path built from it would raise
    // the count.
    EXPECT_EQ(history.out.count(u'\n'), 2) << history.out.toStdString();
    EXPECT_TRUE(history.out.contains(u"\tfailed\t"_s + shown + u"\t/home/u/Downloads/2026-12-15/"_s + shown +
                                     u"\t无法移动文件\n"_s))
        << history.out.toStdString();
    EXPECT_FALSE(history.out.contains(QChar(0x1b)));

    // JSON escapes by its own rules and carries the name unchanged.
    const auto json = m_sandbox.run({u"files"_s, u"forged"_s, u"--json"_s});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray listed = QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"records"_s).toArray();
    ASSERT_EQ(listed.size(), 1) << json.out.toStdString();
    EXPECT_EQ(listed.at(0).toObject().value(u"fileName"_s).toString(), hostile);
}

} // namespace
