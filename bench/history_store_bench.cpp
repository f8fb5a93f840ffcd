// History database costs: insert throughput, first versus deep keyset pages in a history of one
// million records (with and without a search text), and a one-million-record batch import
// against a bare prepared-statement loop over the same rows.
#include "records/HistoryStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace quorvel;

namespace {

// Times HistoryStore on synthetic records that makeRecord() derives from a running index. The
// million rows are generated once and shared by the import benchmark, the bare SQLite loop and
// MillionHistory, the filled store that the page benchmarks read. MillionHistory is built when the
// first page benchmark asks for it and also supplies the cursor for the deep pages. The writing
// benchmarks open databases of their own in temporary folders. A store error ends the process
// through valueOrDie() or orDie(), so no figure comes from a failed call.
constexpr int millionRecords = 1'000'000;
// 2020-09-13 12:26:40 UTC in milliseconds. With three records to a second, the millionth lies
// 333,333 seconds later, a little under four days.
constexpr qint64 firstInstantMs = 1'600'000'000'000;

// The multiplier is odd, so the product modulo 2^32 differs for each 32-bit index. The salt fills
// a field of its own, so one index under two salts gives two ids.
QUuid recordId(quint32 index, quint16 salt)
{
    // Unique per index, spread over the id space like random identifiers.
    return QUuid(index * 2654435761u, salt, quint16(index >> 16), 0x80, 0x11, quint8(index), quint8(index >> 8),
                 quint8(index >> 24), 0x42, 0x17, 0x99);
}

// The same index and salt give the same record. Index 3, for example, becomes "report-3.docx", a
// document moved successfully one second after the first instant.
OperationRecord makeRecord(quint32 index, quint16 salt = 0)
{
    // The three tables are read with the same position, index % 10, so each needs ten entries in
    // matching order.
    static const char* const stems[] = {"photo", "invoice", "setup", "report",  "track",
                                        "notes", "movie",   "data",  "archive", "font"};
    static const char* const extensions[] = {"jpg", "pdf", "dmg", "docx", "mp3", "txt", "mkv", "csv", "zip", "ttf"};
    static const HistoryFileCategory categories[] = {HistoryFileCategory::image,     HistoryFileCategory::document,
                                                     HistoryFileCategory::diskImage, HistoryFileCategory::document,
                                                     HistoryFileCategory::audio,     HistoryFileCategory::document,
                                                     HistoryFileCategory::video,     HistoryFileCategory::data,
                                                     HistoryFileCategory::archive,   HistoryFileCategory::font};
    const int kind = int(index % 10);
    const QString name =
        QStringLiteral("%1-%2.%3").arg(QLatin1String(stems[kind])).arg(index).arg(QLatin1String(extensions[kind]));
    // Several records share each instant, as a batch of moves does.
    const QDateTime performedAt =
        QDateTime::fromMSecsSinceEpoch(firstInstantMs + qint64(index / 3) * 1000, QTimeZone::utc());
    // Indexes 0, 17, 34 and so on fail, 58,824 of a million. Only these carry an error message, so
    // both a text and a null are stored in that column.
    const bool failed = index % 17 == 0;
    return OperationRecord(recordId(index, salt), name, QStringLiteral("/home/user/Downloads/") + name,
                           QStringLiteral("/home/user/Downloads/Month 2020-09/Day 2020-09-13/") + name, performedAt,
                           !failed, failed ? std::optional(QStringLiteral("无法移动文件：权限不足")) : std::nullopt,
                           categories[kind], HistoryOperationTrigger::automaticDownload,
                           HistoryOperationKind::fileMove);
}

const QList<OperationRecord>& millionRows()
{
    // Generated on the first call. The benchmarks take the reference ahead of their loops, which
    // keeps the generation out of the measured time.
    static const QList<OperationRecord> rows = [] {
        QList<OperationRecord> list;
        list.reserve(millionRecords);
        for (int i = 0; i < millionRecords; ++i)
            list.append(makeRecord(quint32(i)));
        return list;
    }();
    return rows;
}

// Takes the result by value so that the content can be moved out to the caller. The check also
// works in release builds, where an assert would vanish.
template <typename T> T valueOrDie(std::expected<T, HistoryStoreError> result)
{
    if (!result) {
        std::fprintf(stderr, "history store failed: %s\n", qPrintable(result.error().description()));
        std::abort();
    }
    return std::move(*result);
}

void orDie(const std::expected<void, HistoryStoreError>& result)
{
    if (!result) {
        std::fprintf(stderr, "history store failed: %s\n", qPrintable(result.error().description()));
        std::abort();
    }
}

// The one-million-record history, built once per process.
struct MillionHistory
{
    // Declared before the store, so it is destroyed after it: the database is closed before its
    // folder is deleted.
    QTemporaryDir directory;
    // Optional because it can only be opened in the constructor's body, once the folder exists.
    std::optional<HistoryStore> store;
    HistoryCursor deepCursor; // after the 900,000th newest row

    MillionHistory()
    {
        store.emplace(valueOrDie(HistoryStore::open(directory.filePath(QStringLiteral("history.sqlite")))));
        // One append of the whole list; the pages walked below read what it stored.
        orDie(store->append(millionRows()));
        // Walk to the deep position with the keyset itself: 1,800 pages of 500.
        std::optional<HistoryCursor> cursor;
        // The first page is asked for without a cursor, and each page's nextCursor then leads to
        // the next one.
        for (int page = 0; page < 1800; ++page)
            cursor = valueOrDie(store->pageRecords(HistoryFilter{}, cursor, 500)).nextCursor;
        // Relies on the last page having a successor: 100,000 of the million rows are still left
        // at this point.
        deepCursor = *cursor;
    }

    static MillionHistory& instance()
    {
        // The cost of filling and walking falls on the first caller, before its measured loop
        // starts.
        static MillionHistory history;
        return history;
    }
};

// The text is upper case while the stored names are lower case, so rows are found only if the
// search ignores case.
HistoryFilter searchFilter()
{
    // Matches one record in ten ("report-….docx"), spread evenly through the history.
    return HistoryFilter{QStringLiteral("REPORT-"), HistoryOutcomeFilter::all, std::nullopt};
}

void BM_InsertSingle(benchmark::State& state)
{
    QTemporaryDir directory;
    // Opened once per call of the benchmark, so the table grows from empty through all the
    // iterations of that call.
    HistoryStore store = valueOrDie(HistoryStore::open(directory.filePath(QStringLiteral("history.sqlite"))));
    quint32 index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The record is made with the timer stopped, and the rising index gives each insert a new
        // id.
        const OperationRecord record = makeRecord(index++, 1);
        state.ResumeTiming();
        orDie(store.insert(record, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertSingle)->Unit(benchmark::kMicrosecond);

void BM_AppendBatch(benchmark::State& state)
{
    QTemporaryDir directory;
    HistoryStore store = valueOrDie(HistoryStore::open(directory.filePath(QStringLiteral("history.sqlite"))));
    // The batch size comes from Arg(1000) in the registration below.
    const int size = int(state.range(0));
    quint16 salt = 2;
    for (auto _ : state) {
        state.PauseTiming();
        QList<OperationRecord> batch;
        for (int i = 0; i < size; ++i)
            batch.append(makeRecord(quint32(i), salt));
        // The next batch starts at index 0 again; the new salt is what keeps its ids apart from
        // those already stored.
        ++salt;
        state.ResumeTiming();
        orDie(store.append(batch));
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(BM_AppendBatch)->Arg(1000)->Unit(benchmark::kMillisecond);

// Pages of 50 rows, as the activity browser asks. page() includes the total count (a full count
// of the matching rows); pageRecords() is the keyset query alone.
void BM_Page(benchmark::State& state, bool deep, bool search, bool withTotal)
{
    MillionHistory& history = MillionHistory::instance();
    const HistoryFilter filter = search ? searchFilter() : HistoryFilter{};
    // Without a cursor the query starts at the newest row; the deep one starts after 900,000 rows.
    const std::optional<HistoryCursor> cursor = deep ? std::optional(history.deepCursor) : std::nullopt;
    for (auto _ : state) {
        HistoryPage page = withTotal ? valueOrDie(history.store->page(filter, cursor, 50))
                                     : valueOrDie(history.store->pageRecords(filter, cursor, 50));
        // A full page exists in each combination: even the deep search has about 10,000 matches
        // among the 100,000 older rows. A shorter page therefore means a wrong query, not the end
        // of the history.
        if (page.records.size() != 50)
            state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
}
// The three flags are deep, search and withTotal, in this order.
BENCHMARK_CAPTURE(BM_Page, KeysetFirst, false, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, KeysetDeep, true, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, KeysetFirstSearch, false, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, KeysetDeepSearch, true, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, WithTotalFirst, false, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, WithTotalDeep, true, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, WithTotalFirstSearch, false, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, WithTotalDeepSearch, true, true, true)->Unit(benchmark::kMillisecond);

void BM_ImportLegacy1M(benchmark::State& state)
{
    const QList<OperationRecord>& rows = millionRows();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer, and the store by optional, so both can be torn down inside the loop
        // while the timer is stopped.
        auto directory = std::make_unique<QTemporaryDir>();
        std::optional<HistoryStore> store(
            valueOrDie(HistoryStore::open(directory->filePath(QStringLiteral("history.sqlite")))));
        state.ResumeTiming();
        orDie(store->importLegacyRecords(rows));
        state.PauseTiming();
        // The store goes first, so that its database is closed before the folder under it is
        // removed.
        store.reset();
        directory.reset();
        // The timer must be running when an iteration ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
// The count is fixed because each iteration already imports the full million rows.
BENCHMARK(BM_ImportLegacy1M)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the same rows through one prepared statement and the raw C API, in one transaction.
void BM_BareInsertLoop1M(benchmark::State& state)
{
    const QList<OperationRecord>& rows = millionRows();
    // Eleven columns and eleven placeholders; the bind calls below use the numbers 1 to 11 in this
    // order. OR IGNORE skips a row that breaks a uniqueness rule instead of failing.
    const QByteArray insert =
        QByteArrayLiteral("INSERT OR IGNORE INTO history_records (\n"
                          "    id, file_name, source_path, destination_path, performed_at, succeeded,\n"
                          "    error_message, file_category, classifier_version, trigger, operation_kind\n"
                          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir directory;
        sqlite3* db = nullptr;
        sqlite3_open_v2(directory.filePath(QStringLiteral("bare.sqlite")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // In WAL mode with NORMAL, SQLite syncs at checkpoints rather than at each commit.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
        // The schema comes from the store itself, so these rows meet the same constraints and
        // indexes as that script defines.
        sqlite3_exec(db, HistoryStore::schemaScript().toUtf8().constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();

        // IMMEDIATE takes the write lock at once. Without a transaction around the loop each row
        // would be a commit of its own.
        sqlite3_exec(db, "BEGIN IMMEDIATE TRANSACTION;", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, insert.constData(), int(insert.size()), &statement, nullptr);
        // Converted once, as all rows get this trigger in place of the one in the record.
        const QByteArray trigger = rawValue(HistoryOperationTrigger::legacyImport).toUtf8();
        for (const OperationRecord& record : rows) {
            // A statement that has been stepped must be reset before it can be bound again; on the
            // first row this does nothing.
            sqlite3_reset(statement);
            const QByteArray id = record.id.toByteArray(QUuid::WithoutBraces).toUpper();
            const QByteArray name = record.fileName.toUtf8();
            const QByteArray source = record.sourcePath.toUtf8();
            const QByteArray destination = record.destinationPath.toUtf8();
            const QByteArray category = rawValue(record.fileCategory).toUtf8();
            const QByteArray kind = rawValue(record.operationKind).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes. The error text below needs that, since
            // its buffer is gone before the step runs.
            sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 3, source.constData(), int(source.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 4, destination.constData(), int(destination.size()), SQLITE_TRANSIENT);
            // Milliseconds become seconds with a fraction: 1,600,000,001,000 is stored as
            // 1600000001.0.
            sqlite3_bind_double(statement, 5, double(record.performedAt.toMSecsSinceEpoch()) / 1000.0);
            sqlite3_bind_int64(statement, 6, record.succeeded ? 1 : 0);
            if (record.errorMessage) {
                const QByteArray error = record.errorMessage->toUtf8();
                sqlite3_bind_text(statement, 7, error.constData(), int(error.size()), SQLITE_TRANSIENT);
            } else {
                // A reset keeps the old bindings, so without this line row 1, which succeeded,
                // would be stored with the error message of row 0.
                sqlite3_bind_null(statement, 7);
            }
            sqlite3_bind_text(statement, 8, category.constData(), int(category.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 9, 1);
            sqlite3_bind_text(statement, 10, trigger.constData(), int(trigger.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 11, kind.constData(), int(kind.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) != SQLITE_DONE)
                state.SkipWithError("insert failed");
        }
        // Finalized before the connection is closed, as a pending statement would keep a
        // connection closed with sqlite3_close_v2 alive.
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_BareInsertLoop1M)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() removes the flags it knows, so whatever is left is a mistyped one and ends the
    // program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
