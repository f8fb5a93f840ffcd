// Filing N files with the engine next to a bare renameat2 loop over the same number of files.
// The engine does identity checks, a lock and marker reads per file; the goal is to stay within
// 25 times a bare rename. Rates are per CPU second; the Time column shows the wall clock, where a
// folder sync per move weighs most.
#include "core/ArchiveEngine.h"
#include "core/ArchiveEngineBatch.h"
#include "core/DeferredFolderSyncs.h"
#include "platform/PosixFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

using namespace quorvel;

constexpr int filesPerRound = 1000;

QStringList createFiles(const QString& root)
{
    QStringList paths;
    for (int i = 0; i < filesPerRound; ++i) {
        const QString path = root + QStringLiteral("/download-%1.bin").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("payload") != 7)
            std::abort();
        paths.append(path);
    }
    return paths;
}

void engineMoveFile(benchmark::State& state)
{
    const ArchiveEngine engine;
    const ArchiveDay today{2026, 12, 15};
    const ArchiveDay earlier{2026, 11, 20}; // a month folder, so routing takes the longer chain
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        const QStringList files = createFiles(root.path());
        const auto preparation = engine.prepareTargetFolder(earlier, today, root.path());
        state.ResumeTiming();
        for (const QString& file : files) {
            const auto result =
                engine.moveFile(file, earlier, today, root.path(), std::nullopt, preparation.directoryIdentity);
            if (!result.succeeded)
                state.SkipWithError("move failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * filesPerRound);
}

// The same moves as one batch: the day folder is synced once at the end instead of after every move.
void engineMoveFileBatch(benchmark::State& state)
{
    ArchiveEngine engine;
    const ArchiveDay today{2026, 12, 15};
    const ArchiveDay earlier{2026, 11, 20};
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        const QStringList files = createFiles(root.path());
        const auto preparation = engine.prepareTargetFolder(earlier, today, root.path());
        state.ResumeTiming();
        const ArchiveEngineBatch batch(engine, root.path());
        DeferredFolderSyncs syncs;
        for (const QString& file : files) {
            const auto result =
                engine.moveFile(file, earlier, today, root.path(), std::nullopt, preparation.directoryIdentity, &syncs);
            if (!result.succeeded)
                state.SkipWithError("move failed");
        }
        syncs.sync(engine.operations());
    }
    state.SetItemsProcessed(state.iterations() * filesPerRound);
}

void bareRename(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        const QStringList files = createFiles(root.path());
        QDir(root.path()).mkpath(QStringLiteral("Month 2026-11/Day 2026-11-20"));
        state.ResumeTiming();
        for (const QString& file : files) {
            const QString destination =
                root.path() + QStringLiteral("/Month 2026-11/Day 2026-11-20/") + file.section(u'/', -1);
            if (!PosixFileSystem::renameNoReplace(file, destination))
                state.SkipWithError("rename failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * filesPerRound);
}

BENCHMARK(engineMoveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(engineMoveFileBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRename)->Unit(benchmark::kMillisecond);

// Prints the throughput ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (found != run.counters.end())
                m_rates[run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_rates.count("engineMoveFile") && m_rates.count("bareRename")) {
            std::printf("files/s: engine %.0f, bare renameat2 %.0f; engine cost = %.1fx a bare rename (goal <= 25x)\n",
                        m_rates["engineMoveFile"], m_rates["bareRename"],
                        m_rates["bareRename"] / m_rates["engineMoveFile"]);
        }
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
