// Search costs of the activity browser over a history and an index of one million rows each: the
// first and a deep page of a search (the page alone, as the browser asks for it) and the separate
// count, for texts of two CJK characters, three and eight letters, each rare and common; and the
// upgrade of an existing one-million-record history (versions 1 and 2) to the current schema.
#include "records/BigramTokenizer.h"
#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace quorvel;

namespace {

constexpr int millionRows = 1'000'000;
// With 1,000,000 rows this gives 100 rare rows, the figure the upgrade benchmark checks its result
// against.
constexpr int rareEvery = 10'000; // a rare text is in one row of ten thousand
constexpr int pageSize = 50;
// Pages of 50 rows walked before the deep page is timed: 40 × 50 = 2,000 rows lie before it when
// the text matches that many.
constexpr int deepPageNumber = 40;

// Benchmarks take this by value; both pointers refer to string literals, so the copies stay valid
// for the whole process.
struct SearchText
{
    const char* label;
    const char16_t* text;
};

// No text (the neutral filter); every row contains the common texts, one row in ten thousand the rare
// ones.
constexpr SearchText searchTexts[] = {
    {"no_text", u""},
    {"cjk2_rare", u"报告"},
    {"cjk2_common", u"下载"},
    {"letters3_rare", u"zqx"},
    {"letters3_common", u"pho"},
    {"letters8_rare", u"invoicez"},
    {"letters8_common", u"download"},
};

// Aborting runs no destructors, so a fixture being written keeps its ".building" name and is never
// taken for a complete one.
[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "library search bench: %s\n", qPrintable(message));
    std::abort();
}

// Row 7 becomes 报告-zqx-invoicez-7.pdf and row 8 photo-8.jpg, so the rare texts and "pho" never
// share a name. The other common texts, 下载 and "download", come from the paths that the insert
// statements build around the name.
QString rowName(int index)
{
    if (index % rareEvery == 7)
        return QStringLiteral("报告-zqx-invoicez-%1.pdf").arg(index);
    return QStringLiteral("photo-%1.jpg").arg(index);
}

// A repeatable id per row. The multiplier is odd, so the product modulo 2^32 differs for every
// index, while neighbouring rows land far apart: index 1 gives 2654435761 and index 2 wraps round
// to 1013904226. Ids therefore do not arrive in sorted order.
QUuid rowId(quint32 index)
{
    return QUuid(index * 2654435761u, 7, quint16(index >> 16), 0x80, 0x11, quint8(index), quint8(index >> 8),
                 quint8(index >> 24), 0x42, 0x17, 0x99);
}

// The one-million-row databases take minutes to write, so they are kept between runs in
// $QUORVEL_BENCH_FIXTURES (default: the temporary folder) under names that carry the schema version.
QString fixturePath(const QString& name)
{
    const QString folder =
        qEnvironmentVariable("QUORVEL_BENCH_FIXTURES", QDir::tempPath() + QStringLiteral("/quorvel-library-bench"));
    if (!QDir().mkpath(folder))
        die(QStringLiteral("cannot create ") + folder);
    return folder + u'/' + name;
}

QTemporaryDir& scratchFolder()
{
    static QTemporaryDir directory;
    if (!directory.isValid())
        die(QStringLiteral("no temporary folder"));
    return directory;
}

// Raw statements for writing fixtures fast: one transaction, one prepared insert.
class FixtureWriter
{
public:
    explicit FixtureWriter(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            die(QStringLiteral("cannot open ") + path);
        // SQLite knows a custom tokenizer only on the connection it was registered on, so each
        // writer registers it before running any statement that could touch a search table using
        // it.
        if (!BigramTokenizer::registerWith(m_db))
            die(QStringLiteral("no full-text support"));
        // SQLite then does not wait for the disk. A run that dies halfway costs nothing, because
        // its unfinished file is deleted and written anew next time.
        execute("PRAGMA synchronous = OFF;");
    }
    ~FixtureWriter() { sqlite3_close(m_db); }
    // The writer owns the connection; a copy would close the same handle twice.
    FixtureWriter(const FixtureWriter&) = delete;
    FixtureWriter& operator=(const FixtureWriter&) = delete;

    // Accepts several statements separated by semicolons, which the schema script and the version
    // 2 search table rely on.
    void execute(const QByteArray& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK)
            die(QString::fromUtf8(message));
    }

    // Runs `sql` once per row; `bind` fills the statement for row i.
    template <typename Bind> void insertRows(const char* sql, Bind bind)
    {
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &insert, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // A single transaction around all rows; otherwise SQLite would commit each of the million
        // inserts separately.
        execute("BEGIN;");
        for (int i = 0; i < millionRows; ++i) {
            bind(insert, i);
            if (sqlite3_step(insert) != SQLITE_DONE)
                die(QString::fromUtf8(sqlite3_errmsg(m_db)));
            // Makes the statement ready for the next row but keeps its bound values, so `bind` has
            // to set every parameter that changes from row to row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        execute("COMMIT;");
    }

private:
    sqlite3* m_db = nullptr;
};

// `column` is the parameter number, counted from 1, and the length is in bytes: 报告 takes 6.
// SQLITE_TRANSIENT makes SQLite copy the text at once, which is required because callers pass
// temporaries that are gone when this call returns.
void bindText(sqlite3_stmt* statement, int column, const QByteArray& text)
{
    sqlite3_bind_text(statement, column, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void bindHistoryRow(sqlite3_stmt* insert, int i)
{
    bindText(insert, 1, rowId(quint32(i)).toString(QUuid::WithoutBraces).toUtf8());
    bindText(insert, 2, rowName(i).toUtf8());
    // Integer division gives three rows in a row the same value: rows 0 to 2 get 1,600,000,000 and
    // rows 3 to 5 get 1,600,000,001. Paging thus runs over a history with ties.
    sqlite3_bind_double(insert, 3, 1'600'000'000.0 + i / 3);
}

// The values go in by position, so `history_records` needs exactly these eleven columns in this
// order, both in the current schema and in the one used for versions 1 and 2. `?2` reuses the file
// name in both paths, and the later plain `?` becomes parameter 3.
constexpr const char* historyInsert = "INSERT INTO history_records VALUES (?, ?, '/home/user/下载/downloads/' || ?2, "
                                      "'/home/user/下载/downloads/2020-09-13/' || ?2, ?, 1, NULL, 'document', 1, "
                                      "'automatic_download', 'file_move');";

// Builds the fixture at `path` once: `write` fills a file beside it, which is renamed into place only
// when complete, so an interrupted run never leaves a partial fixture behind.
template <typename Write> QString fixture(const QString& name, Write write)
{
    const QString path = fixturePath(name);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    // Leftovers of an interrupted run. A stale write-ahead log beside a new database of the same
    // name could be mistaken for its own.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(building + suffix);
    std::fprintf(stderr, "writing the fixture %s (once)\n", qPrintable(path));
    // `write` must have closed its connection by the time it returns, as the callers' local writer
    // does, because the file is renamed right after.
    write(building);
    if (!QFile::rename(building, path))
        die(QStringLiteral("cannot keep the fixture ") + path);
    return path;
}

// Opened on first use and shared by all history page and count benchmarks. They call this before
// their timing loop, so neither writing the fixture nor opening it is measured.
HistoryStore& history()
{
    static HistoryStore store = [] {
        const QString path =
            fixture(QStringLiteral("history-v%1.sqlite").arg(HistoryStore::schemaVersion), [](const QString& building) {
                // The store creates the current schema itself and, being a temporary, is destroyed
                // before the raw writer opens the same file.
                if (!HistoryStore::open(building))
                    die(QStringLiteral("cannot create the history"));
                FixtureWriter writer(building);
                // Only the main file is renamed into place, so nothing may remain in a separate
                // write-ahead log. Leaving that mode folds the log back into the database.
                writer.execute("PRAGMA journal_mode = DELETE;");
                writer.insertRows(historyInsert, bindHistoryRow);
            });
        auto opened = HistoryStore::open(path);
        if (!opened)
            die(opened.error().description());
        return std::move(*opened);
    }();
    return store;
}

// The counterpart of `history()` for the index, with the same single opening per process. A raised
// schema version changes the file name and so leads to a new fixture.
DownloadsIndexStore& downloadsIndex()
{
    static DownloadsIndexStore store = [] {
        const QString path = fixture(
            QStringLiteral("index-v%1.sqlite").arg(DownloadsIndexStore::schemaVersion), [](const QString& building) {
                if (!DownloadsIndexStore::open(building))
                    die(QStringLiteral("cannot create the index"));
                FixtureWriter writer(building);
                writer.execute("PRAGMA journal_mode = DELETE;");
                // `?1` appears twice, so the second column is as unique as the id; the remaining
                // plain markers become parameters 2 to 4.
                writer.insertRows("INSERT INTO indexed_files VALUES (?, 'v2:6f1c2e0a-1111-4222-8333-944445555666:' || "
                                  "?1, ?, ?, 1000, NULL, ?, 'document', 1, 0, 1700000000, 1700000000, 1, NULL);",
                                  [](sqlite3_stmt* insert, int i) {
                                      const QString name = rowName(i);
                                      bindText(insert, 1, rowId(quint32(i)).toString(QUuid::WithoutBraces).toUtf8());
                                      // Spreads the rows over 1,000 folders of 1,000 files: row
                                      // 123456 is 下载/downloads/123/photo-123456.jpg.
                                      bindText(insert, 2,
                                               (QStringLiteral("下载/downloads/%1/").arg(i / 1000) + name).toUtf8());
                                      bindText(insert, 3, name.toUtf8());
                                      sqlite3_bind_double(insert, 4, 1'600'000'000.0 + i);
                                  });
            });
        auto opened = DownloadsIndexStore::open(path);
        if (!opened)
            die(opened.error().description());
        return std::move(*opened);
    }();
    return store;
}

// Follows the next-page cursors from the start and returns the one that leads to page 41. The
// calls inside `decltype` only name the cursor's type and run no query.
template <typename Store, typename Filter>
auto deepCursor(Store& store, const Filter& filter) -> decltype(store.pageRecords(filter, {}, 1)->nextCursor)
{
    decltype(store.pageRecords(filter, {}, 1)->nextCursor) cursor;
    for (int page = 0; page < deepPageNumber; ++page) {
        auto result = store.pageRecords(filter, cursor, pageSize);
        if (!result)
            die(result.error().description());
        // Fewer matches than 40 pages end the walk early with the last cursor obtained. A rare
        // text has 100 matches, about two pages, so its "deep" page is simply near the end of its
        // results.
        if (!result->nextCursor)
            break;
        cursor = result->nextCursor;
    }
    return cursor;
}

void BM_HistoryPage(benchmark::State& state, SearchText search, bool deep)
{
    HistoryStore& store = history();
    const HistoryFilter filter{QString::fromUtf16(search.text), HistoryOutcomeFilter::all, std::nullopt};
    // Found before the loop, so the walk over the earlier pages is not part of the measured time.
    const auto cursor = deep ? deepCursor(store, filter) : std::nullopt;
    for (auto _ : state) {
        auto page = store.pageRecords(filter, cursor, pageSize);
        if (!page)
            die(page.error().description());
        benchmark::DoNotOptimize(page->records.size());
    }
}

void BM_HistoryCount(benchmark::State& state, SearchText search)
{
    HistoryStore& store = history();
    const HistoryFilter filter{QString::fromUtf16(search.text), HistoryOutcomeFilter::all, std::nullopt};
    qint64 total = 0;
    for (auto _ : state) {
        auto count = store.count(filter);
        if (!count)
            die(count.error().description());
        total = *count;
    }
    // Reported beside the time so that a reader can see how many rows matched, for instance 100
    // for 报告.
    state.counters["rows"] = double(total);
}

void BM_IndexPage(benchmark::State& state, SearchText search, bool deep)
{
    DownloadsIndexStore& store = downloadsIndex();
    // Only the search text is set; the filter's other members keep their defaults.
    DownloadFileFilter filter;
    filter.searchText = QString::fromUtf16(search.text);
    const auto cursor = deep ? deepCursor(store, filter) : std::nullopt;
    for (auto _ : state) {
        auto page = store.pageRecords(filter, cursor, pageSize);
        if (!page)
            die(page.error().description());
        benchmark::DoNotOptimize(page->records.size());
    }
}

void BM_IndexCount(benchmark::State& state, SearchText search)
{
    DownloadsIndexStore& store = downloadsIndex();
    DownloadFileFilter filter;
    filter.searchText = QString::fromUtf16(search.text);
    qint64 total = 0;
    for (auto _ : state) {
        auto count = store.count(filter);
        if (!count)
            die(count.error().description());
        total = *count;
    }
    state.counters["rows"] = double(total);
}

// The version 2 search table, as the stored databases of that version have it.
constexpr const char* version2SearchTable =
    "CREATE VIRTUAL TABLE history_search USING fts5(file_name, source_path, destination_path, error_message,"
    " content = 'history_records', tokenize = 'trigram');"
    "CREATE TRIGGER history_search_insert AFTER INSERT ON history_records BEGIN"
    " INSERT INTO history_search(rowid, file_name, source_path, destination_path, error_message)"
    " VALUES (new.rowid, new.file_name, new.source_path, new.destination_path, new.error_message); END;"
    "INSERT INTO history_search(history_search) VALUES ('rebuild');"
    "PRAGMA user_version = 2;";

// A one-million-record history as an earlier version wrote it, opened (and so upgraded) once.
void BM_HistoryUpgrade1M(benchmark::State& state, int fromVersion)
{
    // These names follow the same pattern as the current history's fixture, so the current schema
    // version must differ from 1 and 2 or both would share a file.
    const QString original =
        fixture(QStringLiteral("history-v%1.sqlite").arg(fromVersion), [fromVersion](const QString& building) {
            FixtureWriter writer(building);
            writer.execute(HistoryStore::schemaScript().toUtf8());
            writer.insertRows(historyInsert, bindHistoryRow);
            if (fromVersion == 2)
                writer.execute(version2SearchTable);
        });
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = scratchFolder().filePath(QStringLiteral("upgrade.sqlite"));
        // QFile::copy refuses to overwrite. Each iteration needs a new copy because opening the
        // store upgrades the file in place, and the kept original must stay at its old version.
        QFile::remove(path);
        if (!QFile::copy(original, path))
            die(QStringLiteral("cannot copy the earlier history"));
        state.ResumeTiming();

        auto upgraded = HistoryStore::open(path);
        if (!upgraded)
            die(upgraded.error().description());
        state.PauseTiming();
        auto count = upgraded->count(HistoryFilter{QStringLiteral("报告"), HistoryOutcomeFilter::all, std::nullopt});
        // Expects 1,000,000 / 10,000 = 100 matches, the rows 7, 10007 and so on up to 990007. The
        // check runs with the timer paused.
        if (!count || *count != millionRows / rareEvery)
            die(QStringLiteral("the upgraded history lost rows"));
        // The timer runs again before the iteration ends, so destroying `upgraded` at the closing
        // brace counts towards the measured time.
        state.ResumeTiming();
    }
}

// Yields names such as "HistoryPage/cjk2_rare/deep": six benchmarks for each of the seven texts
// plus two upgrades, 44 in all. Counts and upgrades have fixed iterations, while the library
// chooses the number for pages.
void registerAll()
{
    for (const SearchText& search : searchTexts) {
        const std::string label = search.label;
        for (const bool deep : {false, true}) {
            benchmark::RegisterBenchmark(("HistoryPage/" + label + (deep ? "/deep" : "/first")).c_str(), BM_HistoryPage,
                                         search, deep)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("IndexPage/" + label + (deep ? "/deep" : "/first")).c_str(), BM_IndexPage,
                                         search, deep)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("HistoryCount/" + label).c_str(), BM_HistoryCount, search)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("IndexCount/" + label).c_str(), BM_IndexCount, search)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const int fromVersion : {1, 2})
        benchmark::RegisterBenchmark(("HistoryUpgrade1M/fromVersion" + std::to_string(fromVersion)).c_str(),
                                     BM_HistoryUpgrade1M, fromVersion)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

} // namespace

// Registration must come before the run but opens no database, so a fixture is written only when a
// selected benchmark first needs it.
int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
