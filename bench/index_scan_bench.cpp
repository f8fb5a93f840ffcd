// The Downloads index on a heavy user's tree: 100,000 files in 2,000 folders, generated once per
// process. Compares the scanner with `find` over the same tree, times the first and an unchanged
// reconciliation, and measures the peak memory of scan + reconcile in a fresh process, on that tree
// and on one of 1,000,000 files kept in $QUORVEL_BENCH_FIXTURES (default: the temporary folder).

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
#include <chrono>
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

// Sizes come from a truncation, so the trees cost inodes but no data blocks.
void createFile(const std::string& path, int size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

// `tops` × 50 folders of 50 files below `base`.
void writeTree(const std::string& base, int tops)
{
    int counter = 0;
    for (int top = 0; top < tops; ++top) {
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
}

// The generated tree lives as long as the process.
const QString& generatedTree()
{
    static QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/quorvel-index-bench-XXXXXX"));
    static const QString root = [] {
        writeTree(QFile::encodeName(directory.path()).toStdString(), topFolders);
        return directory.path();
    }();
    return root;
}

constexpr int millionTopFolders = 400; // 400 × 50 × 50 = 1,000,000 files

// The million-file tree is written once (it takes minutes) and kept for later runs; a marker
// beside it says it is complete.
QString millionTree()
{
    const QString base =
        qEnvironmentVariable("QUORVEL_BENCH_FIXTURES", QDir::tempPath()) + QStringLiteral("/quorvel-scan-bench-1m");
    const QString root = base + QStringLiteral("/Downloads");
    const QString marker = base + QStringLiteral("/complete");
    if (!QFile::exists(marker)) {
        QDir(base).removeRecursively();
        QDir().mkpath(root);
        writeTree(QFile::encodeName(root).toStdString(), millionTopFolders);
        QFile(marker).open(QIODevice::WriteOnly);
    }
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

// User and system time in milliseconds, and the page faults that needed no read.
struct CpuTime
{
    double user = 0;
    double system = 0;
    double pageFaults = 0;

    [[nodiscard]] double total() const { return user + system; }
    CpuTime operator-(const CpuTime& other) const
    {
        return {user - other.user, system - other.system, pageFaults - other.pageFaults};
    }
    CpuTime& operator+=(const CpuTime& other)
    {
        user += other.user;
        system += other.system;
        pageFaults += other.pageFaults;
        return *this;
    }
};

// Of this process's threads (RUSAGE_SELF) or of its waited-for children (RUSAGE_CHILDREN).
CpuTime cpuTime(int who)
{
    struct rusage usage
    {
    };
    ::getrusage(who, &usage);
    const auto milliseconds = [](const struct timeval& time) {
        return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0;
    };
    return {milliseconds(usage.ru_utime), milliseconds(usage.ru_stime), double(usage.ru_minflt)};
}

double childrenCpuMilliseconds()
{
    return cpuTime(RUSAGE_CHILDREN).total();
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

// Argument: the walkers (1 or 2).
void BM_Scanner(benchmark::State& state)
{
    const QString& root = generatedTree();
    const DownloadsFileScanner scanner({}, int(state.range(0)));
    for (auto _ : state) {
        auto snapshots = scanner.snapshots(root);
        if (!snapshots)
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(snapshots);
    }
    state.counters["files"] = topFolders * foldersPerTop * filesPerFolder;
}

double elapsedMilliseconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The scanner and find, one after the other in every iteration, over the same warm tree: the time
// is the scanner's, `scan_per_find` the ratio of the two sums. On a busy machine the wall times
// say little; the CPU columns (all threads of each, user + system, and each part apart) say what
// each costs, and `scan_cpu_per_find` compares those.
void BM_ScannerAgainstFind(benchmark::State& state)
{
    const QString& root = generatedTree();
    const std::string rootBytes = QFile::encodeName(root).toStdString();
    double findTotal = 0;
    double scanTotal = 0;
    CpuTime scanCpu;
    const CpuTime findCpuBefore = cpuTime(RUSAGE_CHILDREN);
    for (auto _ : state) {
        const auto findStart = std::chrono::steady_clock::now();
        if (runProcess({"find", rootBytes, "-printf", "%i %s %T@ %p\n"}, -1) != 0)
            state.SkipWithError("find failed");
        findTotal += elapsedMilliseconds(findStart);
        const CpuTime cpuBefore = cpuTime(RUSAGE_SELF);
        const auto scanStart = std::chrono::steady_clock::now();
        auto snapshots = DownloadsFileScanner().snapshots(root);
        const double scanned = elapsedMilliseconds(scanStart);
        scanCpu += cpuTime(RUSAGE_SELF) - cpuBefore;
        if (!snapshots)
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(snapshots);
        scanTotal += scanned;
        state.SetIterationTime(scanned / 1000.0);
    }
    const double iterations = double(state.iterations());
    const CpuTime findCpu = cpuTime(RUSAGE_CHILDREN) - findCpuBefore;
    state.counters["find_ms"] = findTotal / iterations;
    state.counters["scan_ms"] = scanTotal / iterations;
    state.counters["scan_per_find"] = scanTotal / findTotal;
    state.counters["find_cpu_ms"] = findCpu.total() / iterations;
    state.counters["find_user_ms"] = findCpu.user / iterations;
    state.counters["find_sys_ms"] = findCpu.system / iterations;
    state.counters["scan_cpu_ms"] = scanCpu.total() / iterations;
    state.counters["scan_user_ms"] = scanCpu.user / iterations;
    state.counters["scan_sys_ms"] = scanCpu.system / iterations;
    state.counters["scan_cpu_per_find"] = scanCpu.total() / findCpu.total();
    // Touching fresh memory is a large part of the scan's cost on some virtual machines.
    state.counters["find_page_faults"] = findCpu.pageFaults / iterations;
    state.counters["scan_page_faults"] = scanCpu.pageFaults / iterations;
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

// Scan + first reconciliation, then a full rescan + reconciliation, in a fresh copy of this
// program, so the figures are the whole job's peak resident size and nothing of this process.
// Argument: 0 for the 100,000-file tree, 1 for the 1,000,000-file one.
void BM_PeakMemoryOfScanAndReconcile(benchmark::State& state)
{
    const std::string root = QFile::encodeName(state.range(0) == 0 ? generatedTree() : millionTree()).toStdString();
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
        char buffer[128] = {};
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer - 1);
        ::close(channel[0]);
        double first = 0;
        double rescan = 0;
        double files = 0;
        if (status != 0 || got <= 0 || std::sscanf(buffer, "%lf %lf %lf", &first, &rescan, &files) != 3) {
            state.SkipWithError("child failed");
            break;
        }
        state.counters["first_index_peak_MB"] = first / 1024.0;
        state.counters["rescan_peak_MB"] = rescan / 1024.0;
        state.counters["files"] = files;
    }
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in kilobytes.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak: the kernel's high-water mark (and ru_maxrss with it) drops to the current
// resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int peakMemoryChild(const char* root)
{
    QTemporaryDir data;
    auto store = DownloadsIndexStore::open(data.filePath(QStringLiteral("index.sqlite")));
    if (!store)
        return 2;
    long peaks[2] = {};
    long peak = 0; // the high-water mark is reset per phase, so the whole run's is kept here
    qsizetype files = 0;
    // On stderr, for the curious: each phase's resident size at its start and its own peak.
    const auto phase = [&peak](const char* name, long startKilobytes) {
        const long phasePeak = statusKilobytes("VmHWM:");
        peak = std::max(peak, phasePeak);
        std::fprintf(stderr, "%s: start %ld MB, peak %ld MB, after: anonymous %ld MB, file %ld MB\n", name,
                     startKilobytes / 1024, phasePeak / 1024, statusKilobytes("RssAnon:") / 1024,
                     statusKilobytes("RssFile:") / 1024);
    };
    for (int run = 0; run < 2; ++run) {
        resetPeak();
        long start = statusKilobytes("VmRSS:");
        auto snapshots = DownloadsFileScanner().snapshots(QFile::decodeName(root));
        if (!snapshots)
            return 3;
        phase(run == 0 ? "first scan" : "rescan", start);
        resetPeak();
        start = statusKilobytes("VmRSS:");
        if (!store->reconcile(*snapshots, observedAt(run)))
            return 3;
        phase(run == 0 ? "first reconciliation" : "second reconciliation", start);
        files = snapshots->size();
        peaks[run] = peak;
    }
    std::printf("%ld %ld %lld\n", peaks[0], peaks[1], static_cast<long long>(files));
    return 0;
}

} // namespace

BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Arg(1)->Arg(2);
BENCHMARK(BM_ScannerAgainstFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SortByRelativePath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstReconciliation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnchangedReconciliation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PeakMemoryOfScanAndReconcile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(0)->Arg(1);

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
