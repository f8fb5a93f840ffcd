// What one index pass costs after a single change in a large Downloads tree: a pass over the part
// the tree events name beside a whole-tree pass, and the peak memory of one partial pass in a fresh
// process. The tree (100,000 files in 2,000 folders, or QUORVEL_BENCH_INDEX_FILES files, a multiple
// of 2,000) and its filled index are generated once into $QUORVEL_BENCH_FIXTURES (default /tmp) and
// kept for later runs.

#include "records/DownloadsFileScanner.h"
#include "records/DownloadsFolderScanner.h"
#include "records/DownloadsIndexStore.h"
#include "records/DownloadsTreeChangeSet.h"

#include "monitoring/DownloadsTreeEventFlag.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTimeZone>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Generates a large folder tree with its index, then measures how long DownloadsIndexStore takes
// to take in one new file. main() either acts as the memory probe or prepares the fixture and runs
// the benchmarks. oneNewFile() drives the timed ones and takes the kind of pass as a callable: add
// a file, run the pass, check its summary, remove the file, run the pass again. Tree and index
// stay on disk between runs, so each benchmark has to leave both as it found them. Peak memory is
// read in a child process, because a process's peak never falls again.
extern char** environ;

namespace {

using namespace quorvel;
namespace Flag = DownloadsTreeEventFlag;

constexpr int topFolders = 40;
constexpr int foldersPerTop = 50; // 2,000 folders holding files
const char* const extensions[] = {"pdf", "jpg", "zip", "txt", "png", "mp4", "docx", "json", "dmg", "cpp"};

int fileCount()
{
    const char* text = std::getenv("QUORVEL_BENCH_INDEX_FILES");
    const int files = text ? std::atoi(text) : 100'000;
    // At least one file per folder. A text that is no number reads as 0 and so gives 2,000 files.
    return std::max(topFolders * foldersPerTop, files);
}

std::string fixtureFolder()
{
    const char* base = std::getenv("QUORVEL_BENCH_FIXTURES");
    // The file count is part of the name, so fixtures of different sizes lie side by side.
    return std::string(base ? base : "/tmp") + "/quorvel-index-incremental-" + std::to_string(fileCount());
}

void createFile(const std::string& path, int size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const std::string bytes(std::size_t(size), 'x');
    // An empty file needs no write. A write that takes fewer bytes than asked ends the program.
    if (size > 0 && ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::exit(1);
    ::close(fd);
}

QDateTime observedAt(int step)
{
    // A made-up clock: the step counts seconds from a fixed instant, so the passes do not depend
    // on the machine's time.
    return QDateTime::fromSecsSinceEpoch(1'750'000'000 + step, QTimeZone::utc());
}

QString rootPath()
{
    return QString::fromStdString(fixtureFolder() + "/Downloads");
}

QString databasePath()
{
    return QString::fromStdString(fixtureFolder() + "/index.sqlite");
}

// The tree and an index filled by a whole-tree pass, made once; a marker says both are complete.
void prepareFixture()
{
    const std::string folder = fixtureFolder();
    const std::string done = folder + "/complete";
    if (::access(done.c_str(), F_OK) == 0)
        return;
    // Without the marker, whatever lies here is the rest of an unfinished run and is built anew.
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(rootPath());
    const std::string root = folder + "/Downloads";
    // 100,000 files give 50 per folder. The division drops a remainder, so a count that is no
    // multiple of 2,000 would leave fewer files than fileCount() says, and the check in
    // oneNewFile() would fail.
    const int perFolder = fileCount() / (topFolders * foldersPerTop);
    int counter = 0;
    for (int top = 0; top < topFolders; ++top) {
        const std::string topPath = root + "/Month 2024-" + std::to_string(top + 1);
        ::mkdir(topPath.c_str(), 0755);
        for (int sub = 0; sub < foldersPerTop; ++sub) {
            const std::string day = topPath + "/Day " + std::to_string(sub + 1) + " downloads";
            ::mkdir(day.c_str(), 0755);
            // The counter runs on across the folders and picks extension and size: file 13 is
            // "Report 13 (13).txt" with 13 % 7 = 6 bytes. Every seventh file is empty.
            for (int file = 0; file < perFolder; ++file, ++counter)
                createFile(day + "/Report " + std::to_string(file) + " (" + std::to_string(counter) + ")." +
                               extensions[counter % std::size(extensions)],
                           counter % 7);
        }
    }
    // These 30 files come on top of fileCount(), which the expected total in oneNewFile() takes
    // into account.
    for (int file = 0; file < 30; ++file)
        createFile(root + "/Loose download " + std::to_string(file) + ".pdf", file);
    auto store = DownloadsIndexStore::open(databasePath());
    auto scanned = DownloadsFileScanner().snapshots(rootPath());
    // Both results are checked before the scan is dereferenced and stored.
    if (!store || !scanned || !store->reconcile(*scanned, observedAt(0))) {
        std::fprintf(stderr, "fixture failed\n");
        std::exit(1);
    }
    // Written last, so that an interrupted run leaves no marker behind.
    std::ofstream(done) << "ok\n";
}

// The scope a monitor's batch for one new file names.
DownloadsIndexScope scopeOf(const QString& path)
{
    // The path goes through the change set as an event would, instead of the scope being put
    // together by hand.
    DownloadsTreeChangeSet changes;
    changes.add(DownloadsTreeChangeEvent::fromBatch({path}, {Flag::itemCreated | Flag::itemIsFile}, {1}, {}),
                rootPath());
    return changes.scope();
}

std::optional<DownloadIndexReconciliationSummary> partialPass(DownloadsIndexStore& store, const QString& newFile,
                                                              int step)
{
    // Scanner and store get the same scope: the snapshots hold only this part of the tree, and the
    // store must know how far they reach.
    const DownloadsIndexScope scope = scopeOf(newFile);
    auto scanned = DownloadsFolderScanner().snapshots(rootPath(), scope);
    if (!scanned)
        return std::nullopt;
    auto summary = store.reconcile(scanned->snapshots, observedAt(step), scope);
    return summary ? std::optional(*summary) : std::nullopt;
}

// Each run adds one file (untimed) and reconciles; the file is removed again (untimed, reconciled
// by the next run's pass), so the tree stays the fixture's.
template <typename Pass> void oneNewFile(benchmark::State& state, const QString& folder, Pass pass)
{
    auto store = DownloadsIndexStore::open(databasePath());
    if (!store) {
        state.SkipWithError("open failed");
        return;
    }
    // Process 4321 starts at 1,000,000 + 321 * 1000 = 1,321,000. Each iteration uses two steps, so
    // time moves forward from pass to pass.
    int step = 1'000'000 + int(::getpid()) % 1000 * 1000;
    const QString newFile = folder + QStringLiteral("/new download.pdf");
    for (auto _ : state) {
        state.PauseTiming();
        createFile(QFile::encodeName(newFile).toStdString(), 100);
        state.ResumeTiming();
        const auto summary = pass(*store, newFile, ++step);
        state.PauseTiming();
        // The pass must find exactly the new file. The total is fileCount() plus the 30 loose
        // files plus this one, 100,031 for the default tree.
        if (!summary || summary->discoveredCount != 1 || summary->currentFileCount != fileCount() + 31)
            state.SkipWithError("pass failed");
        QFile::remove(newFile);
        // The removal is reconciled within the same iteration, still untimed, so that the file
        // counts as newly discovered when the next iteration creates it again.
        if (!pass(*store, newFile, ++step))
            state.SkipWithError("clean-up pass failed");
        state.ResumeTiming();
    }
    state.counters["files"] = fileCount();
}

void BM_PartialPass_NewTopLevelFile(benchmark::State& state)
{
    oneNewFile(state, rootPath(), partialPass);
}

void BM_PartialPass_NewFileInADayFolder(benchmark::State& state)
{
    // The folder comes from prepareFixture(), which numbers months 1 to 40 and days 1 to 50.
    oneNewFile(state, rootPath() + QStringLiteral("/Month 2024-7/Day 12 downloads"), partialPass);
}

void BM_WholeTreePass_NewTopLevelFile(benchmark::State& state)
{
    // Has the parameters of partialPass() so that oneNewFile() can call either; the path is not
    // needed for a whole tree.
    oneNewFile(state, rootPath(), [](DownloadsIndexStore& store, const QString&, int step) {
        auto scanned = DownloadsFileScanner().snapshots(rootPath());
        // The empty optional is spelled out because both returns of the lambda must have the same
        // type.
        if (!scanned)
            return std::optional<DownloadIndexReconciliationSummary>();
        auto summary = store.reconcile(*scanned, observedAt(step));
        return summary ? std::optional(*summary) : std::nullopt;
    });
}

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        // The field is given with its colon. One more character is skipped, and atol passes over
        // the blanks and stops before the unit. A missing field yields -1.
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

// One partial pass (a new top-level file) in a fresh copy of this program: the rise of its peak
// resident size over the program idle with the index open.
int peakMemoryChild()
{
    auto store = DownloadsIndexStore::open(databasePath());
    if (!store)
        return 2;
    // VmHWM is the highest resident size so far; read here, it covers the start of the program and
    // the opening of the index.
    const long idle = statusKilobytes("VmHWM:");
    const QString newFile = rootPath() + QStringLiteral("/peak memory probe.pdf");
    createFile(QFile::encodeName(newFile).toStdString(), 10);
    const auto summary = partialPass(*store, newFile, 2'000'000 + int(::getpid()));
    // Read before the clean-up pass, so that pass cannot raise the figure.
    const long peak = statusKilobytes("VmHWM:");
    QFile::remove(newFile);
    const bool cleaned = partialPass(*store, newFile, 2'000'001 + int(::getpid())).has_value();
    // The exit codes 2 and 3 tell the parent that there is no result; the two numbers are printed
    // only on success.
    if (!summary || summary->discoveredCount != 1 || !cleaned)
        return 3;
    std::printf("%ld %ld\n", idle, peak);
    return 0;
}

void BM_PeakMemoryOfOnePartialPass(benchmark::State& state)
{
    for (auto _ : state) {
        int channel[2];
        // Both ends close on exec, so the child keeps only the copy that the dup2 action puts on
        // its standard output.
        if (::pipe2(channel, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        char self[4096] = {};
        // The program starts itself again. If the link cannot be read, the path is empty, the
        // spawn fails and the error is reported below.
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string program(self, std::size_t(std::max<ssize_t>(length, 0)));
        std::vector<char*> argv{program.data(), const_cast<char*>("--peak-memory-child"), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
        int status = 0;
        // Waiting before reading cannot block the child, as its one short line fits into the
        // pipe's buffer.
        if (spawned == 0)
            ::waitpid(child, &status, 0);
        char buffer[128] = {};
        // The parent has closed its own write end, so a child that printed nothing gives 0 here
        // instead of an endless wait.
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer - 1);
        ::close(channel[0]);
        long idle = 0;
        long peak = 0;
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0 ||
            std::sscanf(buffer, "%ld %ld", &idle, &peak) != 2) {
            state.SkipWithError("child failed");
            break;
        }
        // The kernel reports kilobytes: a peak of 20,480 is shown as 20.
        state.counters["idle_peak_MB"] = double(idle) / 1024.0;
        state.counters["pass_peak_rise_MB"] = double(peak - idle) / 1024.0;
    }
    state.counters["files"] = fileCount();
}

} // namespace

// Real time is reported, so time spent waiting for the disk counts as well.
BENCHMARK(BM_PartialPass_NewTopLevelFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PartialPass_NewFileInADayFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_WholeTreePass_NewTopLevelFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakMemoryOfOnePartialPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    // Must come before the argument check, which would reject this flag, and before
    // prepareFixture(): the parent has already made the fixture.
    if (argc == 2 && std::strcmp(argv[1], "--peak-memory-child") == 0)
        return peakMemoryChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepareFixture(); // before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
