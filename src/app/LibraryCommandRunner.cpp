/*
 * Answers the history, files and export requests by reading the two databases and writing text to
 * two streams. run() picks a handler by request kind. Both listing handlers work alike: they count
 * the matches, collect pages by cursor up to the limit, then print one JSON document or
 * tab-separated lines. Rows are printed only after the last page has arrived, so a failing page
 * leaves the output stream without half a listing. An export leaves the writing of the file to the
 * store. Failures go through fail(), which writes the message and supplies the exit code.
 */
#include "app/LibraryCommandRunner.h"

#include "platform/TerminalOutput.h"
#include "records/DownloadsIndexStore.h"
#include "records/HistoryExportEncoder.h"
#include "records/HistoryStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quorvel {

namespace {

// A missing date becomes JSON null, so the key stays in the object and readers can rely on it.
QJsonValue optionalDate(const std::optional<QDateTime>& date)
{
    return date ? QJsonValue(HistoryExportEncoder::timestamp(*date)) : QJsonValue();
}

// The object has the same keys for every record; errorMessage is null when none was recorded.
// Names and paths go in as stored, because QJsonDocument escapes control characters itself.
QJsonObject historyJson(const OperationRecord& record)
{
    return QJsonObject{
        {QStringLiteral("id"), record.idText()},
        {QStringLiteral("fileName"), record.fileName},
        {QStringLiteral("sourcePath"), record.sourcePath},
        {QStringLiteral("destinationPath"), record.destinationPath},
        {QStringLiteral("performedAt"), HistoryExportEncoder::timestamp(record.performedAt)},
        {QStringLiteral("succeeded"), record.succeeded},
        {QStringLiteral("errorMessage"), record.errorMessage ? QJsonValue(*record.errorMessage) : QJsonValue()},
        {QStringLiteral("fileCategory"), rawValue(record.fileCategory)},
        {QStringLiteral("trigger"), rawValue(record.trigger)},
        {QStringLiteral("operationKind"), rawValue(record.operationKind)}};
}

// Size and dates that are not known become null rather than zero or a missing key. A known size
// passes through double, which is exact for whole numbers up to 2^53.
QJsonObject fileJson(const IndexedDownloadFile& file)
{
    return QJsonObject{
        {QStringLiteral("id"), file.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("relativePath"), file.relativePath},
        {QStringLiteral("fileName"), file.fileName},
        {QStringLiteral("size"), file.size ? QJsonValue(double(*file.size)) : QJsonValue()},
        {QStringLiteral("modificationDate"), optionalDate(file.modificationDate)},
        {QStringLiteral("fileCategory"), rawValue(file.fileCategory)},
        {QStringLiteral("isPresent"), file.isPresent},
        {QStringLiteral("unavailableSince"), optionalDate(file.unavailableSince)},
    };
}

// totalCount is the number of matches, not the length of `records`: with 1234 matches and a limit
// of 50 it stays 1234. The indented form already ends in a line break, so callers add none.
QString listing(const QJsonArray& records, qint64 totalCount)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("totalCount"), double(totalCount)},
                                                       {QStringLiteral("records"), records}})
                                 .toJson(QJsonDocument::Indented));
}

} // namespace

// Both streams are kept by reference and must outlive the runner.
LibraryCommandRunner::LibraryCommandRunner(QString historyDatabasePath, QString indexDatabasePath, QTextStream& out,
                                           QTextStream& err)
    : m_historyDatabasePath(std::move(historyDatabasePath)), m_indexDatabasePath(std::move(indexDatabasePath)),
      m_out(out), m_err(err)
{
}

LibraryCommandRunner LibraryCommandRunner::forCurrentUser(QTextStream& out, QTextStream& err)
{
    LibraryCommandRunner runner(HistoryStore::defaultDatabasePath().value_or(QString()),
                                DownloadsIndexStore::defaultDatabasePath().value_or(QString()), out, err);
    // Progress rewrites one line with carriage returns, which only makes sense on a terminal, so
    // it stays off when the error stream is redirected.
    runner.setShowsProgress(TerminalOutput::isErrorTerminal());
    return runner;
}

// `json` affects only the two listings; an export takes its format from the request. Kind::none
// leaves the switch and ends in the failure below.
ExitCode LibraryCommandRunner::run(const LibraryCommandRequest& request, bool json)
{
    switch (request.kind) {
    case LibraryCommandRequest::Kind::history:
        return listHistory(request, json);
    case LibraryCommandRequest::Kind::files:
        return listFiles(request, json);
    case LibraryCommandRequest::Kind::exportHistory:
        return exportHistory(request);
    case LibraryCommandRequest::Kind::none:
        break;
    }
    return fail(QCoreApplication::translate("LibraryCommandRunner", "nothing to do."));
}

// Returns the failure code so that a caller can report and leave in one statement.
ExitCode LibraryCommandRunner::fail(const QString& message)
{
    m_err << "quorvel: " << TerminalOutput::printableLines(message) << '\n';
    return ExitCode::failure;
}

ExitCode LibraryCommandRunner::listHistory(const LibraryCommandRequest& request, bool json)
{
    QList<OperationRecord> records;
    qint64 total = 0;
    // No database yet means no history yet; it is never created here.
    if (QFileInfo(m_historyDatabasePath).isFile()) {
        auto store = HistoryStore::openReadOnly(m_historyDatabasePath);
        if (!store)
            return fail(store.error().description());
        // Counted with the same filter as the pages but without the limit, so the summary can say
        // how much was left out.
        auto count = store->count(request.historyFilter);
        if (!count)
            return fail(count.error().description());
        total = *count;
        // Pages of at most 500 until the limit is reached or nothing remains.
        std::optional<HistoryCursor> cursor;
        // The page size is what is still wanted, capped at 500: a limit of 1200 asks for 500, 500
        // and then 200. A limit of zero or less skips the loop and leaves only the total.
        while (records.size() < request.limit) {
            auto page = store->pageRecords(request.historyFilter, cursor,
                                           std::min<int>(request.limit - int(records.size()), 500));
            if (!page)
                return fail(page.error().description());
            records.append(page->records);
            // The first page is asked for without a cursor, each later one with the cursor of the
            // page before. A page without a next cursor was the last.
            cursor = page->nextCursor;
            if (!cursor)
                break;
        }
    }
    if (json) {
        QJsonArray array;
        for (const OperationRecord& record : records)
            array.append(historyJson(record));
        m_out << listing(array, total);
        return ExitCode::success;
    }
    // One line per record: time, outcome, file name and destination. A fifth field follows only
    // when an error message was recorded.
    for (const OperationRecord& record : records) {
        m_out << HistoryExportEncoder::timestamp(record.performedAt) << '\t'
              << (record.succeeded ? QStringLiteral("ok") : QStringLiteral("failed")) << '\t'
              << TerminalOutput::printable(record.fileName) << '\t'
              << TerminalOutput::printable(record.destinationPath);
        if (record.errorMessage)
            m_out << '\t' << TerminalOutput::printable(*record.errorMessage);
        m_out << '\n';
    }
    // tr() fills %n with the total and picks the plural form by it; arg() then fills %1 with the
    // rows shown, as in "50 of 1234 records".
    m_out << tr("%1 of %n records", nullptr, int(total)).arg(records.size()) << '\n';
    return ExitCode::success;
}

// Follows the steps of listHistory() on the downloads index. Without an index file it succeeds and
// reports zero files.
ExitCode LibraryCommandRunner::listFiles(const LibraryCommandRequest& request, bool json)
{
    QList<IndexedDownloadFile> files;
    qint64 total = 0;
    if (QFileInfo(m_indexDatabasePath).isFile()) {
        auto store = DownloadsIndexStore::openReadOnly(m_indexDatabasePath);
        if (!store)
            return fail(store.error().description());
        auto count = store->count(request.fileFilter);
        if (!count)
            return fail(count.error().description());
        total = *count;
        std::optional<DownloadFileCursor> cursor;
        while (files.size() < request.limit) {
            auto page =
                store->pageRecords(request.fileFilter, cursor, std::min<int>(request.limit - int(files.size()), 500));
            if (!page)
                return fail(page.error().description());
            files.append(page->records);
            cursor = page->nextCursor;
            if (!cursor)
                break;
        }
    }
    if (json) {
        QJsonArray array;
        for (const IndexedDownloadFile& file : files)
            array.append(fileJson(file));
        m_out << listing(array, total);
        return ExitCode::success;
    }
    // A dash stands in for an unknown date, so each line keeps its three columns.
    for (const IndexedDownloadFile& file : files) {
        m_out << (file.modificationDate ? HistoryExportEncoder::timestamp(*file.modificationDate) : QStringLiteral("-"))
              << '\t' << (file.isPresent ? QStringLiteral("present") : QStringLiteral("unavailable")) << '\t'
              << TerminalOutput::printable(file.relativePath) << '\n';
    }
    m_out << tr("%1 of %n files", nullptr, int(total)).arg(files.size()) << '\n';
    return ExitCode::success;
}

// A missing database is a failure here, whereas the listings treat it as empty. The check comes
// before the destination is used.
ExitCode LibraryCommandRunner::exportHistory(const LibraryCommandRequest& request)
{
    if (!QFileInfo(m_historyDatabasePath).isFile())
        return fail(tr("导出整理记录失败：%1").arg(tr("整理历史存储不可用，无法导出。")));
    auto store = HistoryStore::openReadOnly(m_historyDatabasePath);
    if (!store)
        return fail(tr("导出整理记录失败：%1").arg(store.error().description()));
    // A relative path is resolved against the current working directory of this process.
    const QString destination = QFileInfo(request.exportPath).absoluteFilePath();
    HistoryStore::ExportProgress progress;
    // The progress lambda holds this local by reference, so it must not be called after this
    // method returns.
    bool progressShown = false;
    if (m_showsProgress) {
        // A failed count does not stop the export: the total becomes 0 and the " / total" part is
        // left out.
        const auto total = store->count(request.historyFilter);
        progress = [this, &progressShown, total = total.value_or(0)](qint64 written) {
            m_err << '\r' << tr("正在导出整理记录：%1").arg(written);
            if (total > 0)
                m_err << " / " << total;
            // The text has no line break, so without a flush it could sit in the stream's buffer.
            m_err.flush();
            progressShown = true;
        };
    }
    auto exported = store->exportRecords(request.historyFilter, destination, request.exportFormat, progress);
    // Ends the progress line before the result is checked, so that an error message also starts on
    // a line of its own.
    if (progressShown)
        m_err << '\n';
    if (!exported)
        return fail(tr("导出整理记录失败：%1").arg(exported.error().description()));
    m_out << tr("已导出 %n 条整理记录。", nullptr, int(*exported)) << '\n';
    return ExitCode::success;
}

} // namespace quorvel
