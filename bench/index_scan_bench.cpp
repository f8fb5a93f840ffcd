// The Downloads index on a heavy user's tree: 100,000 files in 2,000 folders, generated once per
// process. Compares the scanner with `find` over the same tree, times the first and an unchanged
// reconciliation, and measures the peak memory of scan + reconcile in a fresh process.

#include "records/DownloadsFileScanner.h"
#include "records/DownloadsIndexStore.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace quorvel;

constexpr int topFolders = 40;
constexpr int foldersPerTop = 50;  // 40 × 50 = 2,000 folders holding files
constexpr int filesPerFolder = 50; // 2,000 × 50 = 100,000 files
const char* const extensions[] = {"pdf", "jpg",  "zip",    "txt",  "png", "mp4",  "docx", "json", "dmg", "cpp",
                                  "mp3", "xlsx", "tar.gz", "html", "ttf", "epub", "csv",  "mov",  "key", "bin"};

void createFile(const std::string& path, int size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    if (size > 0) {
        const std::string bytes(std::size_t(size), 'x');
        if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            std::exit(1);
    }
    ::close(fd);
}

// The generated tree lives as long as the process.
const QString& generatedTree()
{
    static QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/quorvel-index-bench-XXXXXX"));
    static const QString root = [] {
        const std::string base = QFile::encodeName(directory.path()).toStdString();
        int counter = 0;
        for (int top = 0; top < topFolders; ++top) {
            const std::string topPath = base + "/Month 2024-" + std::to_string(top + 1);
            ::mkdir(topPath.c_str(), 0755);
            for (int sub = 0; sub < foldersPerTop; ++sub) {
                const std::string folder = topPath + "/Day " + std::to_string(sub + 1) + " downloads";
                ::mkdir(folder.c_str(), 0755);
                for (int file = 0; file < filesPerFolder; ++file, ++counter) {
                    const char* extension = extensions[counter % std::size(extensions)];
                    createFile(folder + "/Report " + std::to_string(file) + " (" + std::to_string(counter) + ")." +
                                   extension,
                               counter % 7);
                }
            }
        }
        return directory.path();
    }();
    return root;
}

const QList<DownloadFileSnapshot>& scannedTree()
{
    static const QList<DownloadFileSnapshot> snapshots = [] {
        auto scanned = DownloadsFileScanner().snapshots(generatedTree());
        if (!scanned || scanned->size() != topFolders * foldersPerTop * filesPerFolder) {
            std::fprintf(stderr, "scan failed\n");
            std::exit(1);
        }
        return *scanned;
    }();
    return snapshots;
}

int runProcess(const std::vector<std::string>& arguments, int outputFd)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double childrenCpuMilliseconds()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void BM_FindPrintf(benchmark::State& state)
{
    const std::string root = QFile::encodeName(generatedTree()).toStdString();
    const double cpuBefore = childrenCpuMilliseconds();
    for (auto _ : state) {
        if (runProcess({"find", root, "-printf", "%i %s %T@ %p\n"}, -1) != 0)
            state.SkipWithError("find failed");
    }
    // The process's own CPU column does not see the child: its user + system time per run.
    state.counters["find_cpu_ms"] = (childrenCpuMilliseconds() - cpuBefore) / double(state.iterations());
    state.counters["files"] = topFolders * foldersPerTop * filesPerFolder;
}

void BM_Scanner(benchmark::State& state)
{
    const QString& root = generatedTree();
    for (auto _ : state) {
        auto snapshots = DownloadsFileScanner().snapshots(root);
        if (!snapshots)
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(snapshots);
    }
    state.counters["files"] = topFolders * foldersPerTop * filesPerFolder;
}

void BM_SortByRelativePath(benchmark::State& state)
{
    QList<DownloadFileSnapshot> shuffled = scannedTree();
    std::reverse(shuffled.begin(), shuffled.end());
    for (auto _ : state) {
        state.PauseTiming();
        QList<DownloadFileSnapshot> copy = shuffled;
        copy.detach();
        state.ResumeTiming();
        DownloadsFileScanner::sortByRelativePath(copy);
        benchmark::DoNotOptimize(copy);
    }
}

QDateTime observedAt(int step)
{
    return QDateTime::fromSecsSinceEpoch(1'750'000'000 + step, QTimeZone::utc());
}

void BM_FirstReconciliation(benchmark::State& state)
{
    const QList<DownloadFileSnapshot>& snapshots = scannedTree();
    int run = 0;
    // Each run fills a fresh database; creating and removing it is not timed.
    std::optional<QTemporaryDir> data;
    std::optional<DownloadsIndexStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        data.emplace();
        auto opened = DownloadsIndexStore::open(data->filePath(QStringLiteral("index.sqlite")));
        if (!opened) {
            state.SkipWithError("open failed");
            break;
        }
        store.emplace(std::move(*opened));
        state.ResumeTiming();
        const auto summary = store->reconcile(snapshots, observedAt(++run));
        if (!summary || summary->currentFileCount != snapshots.size())
            state.SkipWithError("reconcile failed");
    }
}

void BM_UnchangedReconciliation(benchmark::State& state)
{
    const QList<DownloadFileSnapshot>& snapshots = scannedTree();
    QTemporaryDir data;
    auto store = DownloadsIndexStore::open(data.filePath(QStringLiteral("index.sqlite")));
    if (!store || !store->reconcile(snapshots, observedAt(0))) {
        state.SkipWithError("setup failed");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        const auto summary = store->reconcile(snapshots, observedAt(++run));
        if (!summary || summary->currentFileCount != snapshots.size() || summary->discoveredCount != 0)
            state.SkipWithError("reconcile failed");
    }
}

// Scan + first reconciliation + unchanged reconciliation in a fresh copy of this program, so the
// figure is the whole job's peak resident size and nothing of this process.
void BM_PeakMemoryOfScanAndReconcile(benchmark::State& state)
{
    const std::string root = QFile::encodeName(generatedTree()).toStdString();
    for (auto _ : state) {
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        char self[4096] = {};
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const int status =
            length > 0 ? runProcess({std::string(self, std::size_t(length)), "--peak-memory-child", root}, channel[1])
                       : -1;
        ::close(channel[1]);
        char buffer[64] = {};
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer - 1);
        ::close(channel[0]);
        if (status != 0 || got <= 0) {
            state.SkipWithError("child failed");
            break;
        }
        state.counters["peak_rss_MB"] = std::atof(buffer) / 1024.0;
    }
}

int peakMemoryChild(const char* root)
{
    QTemporaryDir data;
    auto store = DownloadsIndexStore::open(data.filePath(QStringLiteral("index.sqlite")));
    if (!store)
        return 2;
    for (int run = 0; run < 2; ++run) {
        auto snapshots = DownloadsFileScanner().snapshots(QFile::decodeName(root));
        if (!snapshots || !store->reconcile(*snapshots, observedAt(run)))
            return 3;
    }
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss); // kilobytes
    return 0;
}

} // namespace

BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SortByRelativePath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstReconciliation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnchangedReconciliation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PeakMemoryOfScanAndReconcile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory-child") == 0)
        return peakMemoryChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    generatedTree(); // created before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
