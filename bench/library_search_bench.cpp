// Search costs of the activity browser over a history and an index of one million rows each: the
// first and a deep page of a search (the page alone, as the browser asks for it) and the separate
// count, for texts of two CJK characters, three and eight letters, each rare and common; and the
// upgrade of an existing one-million-record history to the schema with the search table.
#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace quorvel;

namespace {

constexpr int millionRows = 1'000'000;
constexpr int rareEvery = 10'000; // a rare text is in one row of ten thousand
constexpr int pageSize = 50;
constexpr int deepPageNumber = 40;

struct SearchText
{
    const char* label;
    const char16_t* text;
};

// Every row contains the common texts; one row in ten thousand the rare ones.
constexpr SearchText searchTexts[] = {
    {"cjk2_rare", u"报告"},      {"cjk2_common", u"下载"},       {"letters3_rare", u"zqx"},
    {"letters3_common", u"hom"}, {"letters8_rare", u"invoicez"}, {"letters8_common", u"download"},
};

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "library search bench: %s\n", qPrintable(message));
    std::abort();
}

QString rowName(int index)
{
    if (index % rareEvery == 7)
        return QStringLiteral("报告-zqx-invoicez-%1.pdf").arg(index);
    return QStringLiteral("photo-%1.jpg").arg(index);
}

QUuid rowId(quint32 index)
{
    return QUuid(index * 2654435761u, 7, quint16(index >> 16), 0x80, 0x11, quint8(index), quint8(index >> 8),
                 quint8(index >> 24), 0x42, 0x17, 0x99);
}

QTemporaryDir& folder()
{
    static QTemporaryDir directory;
    if (!directory.isValid())
        die(QStringLiteral("no temporary folder"));
    return directory;
}

HistoryStore& history()
{
    static HistoryStore store = [] {
        auto opened = HistoryStore::open(folder().filePath(QStringLiteral("history.sqlite")));
        if (!opened)
            die(opened.error().description());
        for (int start = 0; start < millionRows; start += 100'000) {
            QList<OperationRecord> batch;
            for (int i = start; i < start + 100'000; ++i) {
                const QString name = rowName(i);
                batch.append(OperationRecord(
                    rowId(quint32(i)), name, QStringLiteral("/home/user/下载/downloads/") + name,
                    QStringLiteral("/home/user/下载/downloads/2020-09-13/") + name,
                    QDateTime::fromMSecsSinceEpoch(1'600'000'000'000 + qint64(i / 3) * 1000, QTimeZone::utc()), true,
                    std::nullopt, HistoryFileCategory::document, HistoryOperationTrigger::automaticDownload,
                    HistoryOperationKind::fileMove));
            }
            if (auto appended = opened->append(batch); !appended)
                die(appended.error().description());
        }
        return std::move(*opened);
    }();
    return store;
}

DownloadsIndexStore& downloadsIndex()
{
    static DownloadsIndexStore store = [] {
        auto opened = DownloadsIndexStore::open(folder().filePath(QStringLiteral("index.sqlite")));
        if (!opened)
            die(opened.error().description());
        QList<DownloadFileSnapshot> snapshots;
        snapshots.reserve(millionRows);
        for (int i = 0; i < millionRows; ++i) {
            DownloadFileSnapshot snapshot;
            snapshot.fileName = rowName(i);
            snapshot.relativePath = QStringLiteral("下载/downloads/%1/").arg(i / 1000) + snapshot.fileName;
            snapshot.fileSystemIdentity = QStringLiteral("v2:6f1c2e0a-1111-4222-8333-944445555666:%1").arg(i);
            snapshot.size = 1000;
            snapshot.modificationDate =
                QDateTime::fromMSecsSinceEpoch(1'600'000'000'000 + qint64(i) * 1000, QTimeZone::utc());
            snapshot.fileCategory = HistoryFileCategory::document;
            snapshots.append(std::move(snapshot));
        }
        auto reconciled = opened->reconcile(snapshots, QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()));
        if (!reconciled)
            die(reconciled.error().description());
        return std::move(*opened);
    }();
    return store;
}

template <typename Store, typename Filter>
auto deepCursor(Store& store, const Filter& filter) -> decltype(store.pageRecords(filter, {}, 1)->nextCursor)
{
    decltype(store.pageRecords(filter, {}, 1)->nextCursor) cursor;
    for (int page = 0; page < deepPageNumber; ++page) {
        auto result = store.pageRecords(filter, cursor, pageSize);
        if (!result)
            die(result.error().description());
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
    state.counters["rows"] = double(total);
}

void BM_IndexPage(benchmark::State& state, SearchText search, bool deep)
{
    DownloadsIndexStore& store = downloadsIndex();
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

// A history database as the first version wrote it, one million rows, opened (and so upgraded) once.
void BM_HistoryUpgrade1M(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder().filePath(QStringLiteral("version1-%1.sqlite").arg(state.iterations()));
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            die(QStringLiteral("cannot create the version 1 database"));
        const QByteArray schema = HistoryStore::schemaScript().toUtf8();
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO history_records VALUES (?, ?, '/home/user/下载/' || ?2, "
                           "'/home/user/下载/2020-09-13/' || ?2, ?, 1, NULL, 'document', 1, 'automatic_download', "
                           "'file_move');",
                           -1, &insert, nullptr);
        for (int i = 0; i < millionRows; ++i) {
            const QByteArray id = rowId(quint32(i)).toString(QUuid::WithoutBraces).toUtf8();
            const QByteArray name = rowName(i).toUtf8();
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, 1'600'000'000.0 + i / 3);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.ResumeTiming();

        auto upgraded = HistoryStore::open(path);
        if (!upgraded)
            die(upgraded.error().description());
        auto count =
            upgraded->count(HistoryFilter{QStringLiteral("invoicez"), HistoryOutcomeFilter::all, std::nullopt});
        if (!count || *count != millionRows / rareEvery)
            die(QStringLiteral("the upgraded history lost rows"));
    }
}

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
    benchmark::RegisterBenchmark("HistoryUpgrade1M", BM_HistoryUpgrade1M)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
