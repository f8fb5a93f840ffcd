// Cost of following the Downloads tree with inotify: setting up the tree monitor's watches over
// 10,000 folders against a bare inotify_add_watch loop over the same folders, the memory the monitor
// keeps for them, and how long a change takes from the write to a directory monitor's handler.
#include "monitoring/DirectoryEventMonitor.h"
#include "monitoring/DownloadsTreeEventMonitor.h"
#include "monitoring/InotifyHub.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/inotify.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvel;

constexpr int topLevelFolders = 100;
constexpr int foldersPerTopLevelFolder = 99; // 100 + 100 × 99 = 10,000 folders below the root

// Same flags as the tree monitor places on each folder.
constexpr quint32 folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

struct Tree
{
    QTemporaryDir directory{QDir::tempPath() + QStringLiteral("/quorvel-bench-XXXXXX")};
    QString root;
    std::vector<QByteArray> folders; // the root and every folder below it

    Tree()
    {
        root = directory.path() + QStringLiteral("/Downloads");
        folders.push_back(QFile::encodeName(root));
        QDir().mkpath(root);
        for (int top = 0; top < topLevelFolders; ++top) {
            const QString topPath = root + QStringLiteral("/Day 2024-05-%1").arg(top, 3, 10, QLatin1Char('0'));
            QDir().mkpath(topPath);
            folders.push_back(QFile::encodeName(topPath));
            for (int sub = 0; sub < foldersPerTopLevelFolder; ++sub) {
                const QString subPath = topPath + QStringLiteral("/extracted-%1").arg(sub);
                QDir().mkpath(subPath);
                folders.push_back(QFile::encodeName(subPath));
                // A file per folder, as in a real Downloads tree, so listings are not trivially empty.
                QFile file(subPath + QStringLiteral("/readme.txt"));
                static_cast<void>(file.open(QIODevice::WriteOnly));
            }
        }
    }
};

Tree& tree()
{
    static Tree instance;
    return instance;
}

void BM_BareInotifyAddWatchLoop(benchmark::State& state)
{
    const auto& folders = tree().folders;
    for (auto _ : state) {
        const int instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QByteArray& folder : folders)
            benchmark::DoNotOptimize(::inotify_add_watch(instance, folder.constData(), folderMask));
        state.PauseTiming();
        ::close(instance); // releases every watch, outside the measured time
        state.ResumeTiming();
    }
    state.counters["folders"] = double(folders.size());
    state.counters["per_folder_us"] = benchmark::Counter(
        double(folders.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The simplest walk that finds the folders itself: watch a folder, then list it for sub-folders. What
// any monitor that is not handed the folder list pays at least, before keeping any bookkeeping.
void BM_NaiveDiscoveringWalk(benchmark::State& state)
{
    const QByteArray root = tree().folders.front();
    std::vector<char> buffer(32 * 1024);
    std::size_t watched = 0;
    for (auto _ : state) {
        const int instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        std::vector<QByteArray> pending{root};
        watched = 0;
        while (!pending.empty()) {
            const QByteArray folder = pending.back();
            pending.pop_back();
            if (::inotify_add_watch(instance, folder.constData(), folderMask) >= 0)
                ++watched;
            const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ssize_t length = 0;
            while ((length = ::getdents64(descriptor, buffer.data(), buffer.size())) > 0) {
                for (ssize_t offset = 0; offset < length;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
                    offset += entry->d_reclen;
                    if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
                        pending.push_back(folder + '/' + entry->d_name);
                }
            }
            ::close(descriptor);
        }
        state.PauseTiming();
        ::close(instance);
        state.ResumeTiming();
    }
    state.counters["folders"] = double(watched);
    state.counters["per_folder_us"] = benchmark::Counter(
        double(watched), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TreeMonitorStart(benchmark::State& state)
{
    const QString root = tree().root;
    std::size_t watched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto hub = std::make_unique<InotifyHub>();
        auto monitor = std::make_unique<DownloadsTreeEventMonitor>(*hub, root, 0.35);
        state.ResumeTiming();
        const bool started = monitor->start([](const DownloadsTreeChangeEvent&) {}).has_value();
        state.PauseTiming();
        if (!started) {
            state.SkipWithError("the tree monitor did not start");
            break;
        }
        watched = monitor->watchedFolderCount();
        monitor.reset();
        hub.reset();
        state.ResumeTiming();
    }
    state.counters["folders"] = double(watched);
    state.counters["per_folder_us"] = benchmark::Counter(
        double(watched), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

long residentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Memory of our own bookkeeping (heap in use and resident size) for a running monitor over the tree.
// The kernel's own cost per inotify watch is slab memory and not part of either figure.
void BM_TreeMonitorMemory(benchmark::State& state)
{
    const QString root = tree().root;
    for (auto _ : state) {
        InotifyHub hub;
        malloc_trim(0);
        const auto heapBefore = mallinfo2().uordblks;
        const long residentBefore = residentKiB();
        DownloadsTreeEventMonitor monitor(hub, root, 0.35);
        if (!monitor.start([](const DownloadsTreeChangeEvent&) {})) {
            state.SkipWithError("the tree monitor did not start");
            break;
        }
        const double heapBytes = double(mallinfo2().uordblks - heapBefore);
        const double residentBytes = double(residentKiB() - residentBefore) * 1024;
        const double folders = double(monitor.watchedFolderCount());
        state.counters["folders"] = folders;
        state.counters["heap_KiB"] = heapBytes / 1024;
        state.counters["heap_bytes_per_folder"] = heapBytes / folders;
        state.counters["rss_delta_KiB"] = residentBytes / 1024;
    }
}

// Wall time from creating an entry in a watched folder to the directory monitor's handler, through
// the hub's read, the monitor's gathering and the posted delivery.
void BM_DirectoryMonitorDeliveryLatency(benchmark::State& state)
{
    QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/quorvel-bench-XXXXXX"));
    InotifyHub hub;
    DirectoryEventMonitor monitor(hub, directory.path(), DirectoryEventMonitor::defaultEventMask);
    QElapsedTimer clock;
    qint64 deliveredAt = -1;
    if (!monitor.start([&](const DirectoryChangeEvent&) { deliveredAt = clock.nsecsElapsed(); })) {
        state.SkipWithError("the directory monitor did not start");
        return;
    }
    const QByteArray entry = QFile::encodeName(directory.path() + QStringLiteral("/download.part"));
    clock.start();
    bool exists = false;
    for (auto _ : state) {
        deliveredAt = -1;
        const qint64 changedAt = clock.nsecsElapsed();
        if (exists) {
            ::unlink(entry.constData());
        } else {
            const int descriptor = ::open(entry.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            ::close(descriptor);
        }
        exists = !exists;
        while (deliveredAt < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(deliveredAt - changedAt) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_BareInotifyAddWatchLoop)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_NaiveDiscoveringWalk)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TreeMonitorStart)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TreeMonitorMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectoryMonitorDeliveryLatency)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    tree(); // built before anything is measured
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
