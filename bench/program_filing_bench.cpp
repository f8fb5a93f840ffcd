// The real program, headless, in a home of its own: how long a finished download waits before it
// is filed, how fast the files already in Downloads are organised, and what an idle instance costs
// with a full Downloads folder.
#include "ProgramSandbox.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quorvel;
using namespace quorvel::test;
using Clock = std::chrono::steady_clock;

constexpr int latencyRuns = 20;
constexpr int existingFileCount = 10000;
constexpr auto idleWindow = std::chrono::seconds(60);

// A headless instance with the sandbox's Downloads folder authorised.
class RunningInstance
{
public:
    enum class Authorisation {
        beforeStart,                  // what is in Downloads then is the instance's baseline
        throughTheInstance,           // waits for the running instance to finish the setup
        throughTheInstanceOrganizing, // asks it to organise what is there too, without waiting
    };

    RunningInstance(const ProgramSandbox& sandbox, Authorisation authorisation)
    {
        QFile userDirs(sandbox.configHome() + QStringLiteral("/user-dirs.dirs"));
        if (!userDirs.open(QIODevice::WriteOnly) || userDirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n") < 0)
            return;
        userDirs.close();
        QStringList setup{QStringLiteral("setup"), QStringLiteral("--folder"), sandbox.downloads()};
        if (authorisation == Authorisation::beforeStart && sandbox.run(setup).exitCode != 0)
            return;
        m_process = sandbox.start({QStringLiteral("--headless")});
        QString printed;
        if (!waitForOutput(*m_process, printed, QStringLiteral("running headless")))
            return;
        if (authorisation != Authorisation::beforeStart &&
            !waitForOutput(*m_process, printed, QStringLiteral("run 'quorvel setup'")))
            return;
        m_setupStarted = Clock::now();
        if (authorisation == Authorisation::throughTheInstance && sandbox.run(setup).exitCode != 0)
            return;
        if (authorisation == Authorisation::throughTheInstanceOrganizing) {
            // The setup answers once the run is over, which may take longer than a command waits.
            setup.append(QStringLiteral("--organize-existing"));
            m_setup = sandbox.start(setup);
        }
        m_ready = true;
    }
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;
    ~RunningInstance()
    {
        for (const auto& process : {m_setup.get(), m_process.get()}) {
            if (!process)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
        }
    }

    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] qint64 pid() const { return m_process ? m_process->processId() : 0; }
    [[nodiscard]] Clock::time_point setupStarted() const { return m_setupStarted; }

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QProcess> m_setup;
    bool m_ready = false;
    Clock::time_point m_setupStarted;
};

QString todayFolder(const ProgramSandbox& sandbox)
{
    return sandbox.downloads() + QStringLiteral("/Day ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool createFiles(const QString& folder, int count)
{
    for (int index = 0; index < count; ++index)
        if (!writeFile(folder + QStringLiteral("/existing-%1.txt").arg(index, 5, 10, QLatin1Char('0')), "notes\n"))
            return false;
    return true;
}

// Polls until `done` holds or `timeout` passes; the poll interval bounds the measuring error.
template <typename Condition>
std::optional<Clock::time_point> waitUntil(Condition done, std::chrono::milliseconds timeout,
                                           std::chrono::milliseconds interval = std::chrono::milliseconds(2))
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (done())
            return Clock::now();
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(interval.count()));
    }
    return std::nullopt;
}

double percentile(std::vector<double> values, double fraction)
{
    std::ranges::sort(values);
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values.at(index);
}

// Counted from the directory entries' types alone (a stat only where the file system gives none),
// without sorting, collating or building file information: the poll runs every few milliseconds on a
// folder of 10,000 entries and must take little from the instance under test.
int topLevelFileCount(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    DIR* directory = ::fdopendir(descriptor);
    if (!directory) {
        ::close(descriptor);
        return 0;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(directory)) {
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info
            {
            };
            if (::fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
                type = DT_REG;
        }
        if (type == DT_REG)
            ++count;
    }
    ::closedir(directory);
    return count;
}

int fileCountIn(const QString& folder)
{
    return QFileInfo(folder).isDir() ? topLevelFileCount(folder) : 0;
}

struct ProcessCost
{
    double cpuSeconds = 0;
    long long contextSwitches = 0; // voluntary ones are the thread's wake-ups after sleeping
    long long voluntarySwitches = 0;
};

std::optional<ProcessCost> costOf(qint64 pid)
{
    ProcessCost cost;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Fields after the command name, which ends with the last ')': utime and stime are the 12th
    // and 13th of those.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    cost.cpuSeconds = static_cast<double>(fields.at(11).toLongLong() + fields.at(12).toLongLong()) /
                      static_cast<double>(::sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& statusLine : status.readAll().split('\n')) {
            const QList<QByteArray> parts = statusLine.simplified().split(' ');
            if (parts.size() != 2)
                continue;
            if (parts.at(0) == "voluntary_ctxt_switches:") {
                cost.voluntarySwitches += parts.at(1).toLongLong();
                cost.contextSwitches += parts.at(1).toLongLong();
            } else if (parts.at(0) == "nonvoluntary_ctxt_switches:") {
                cost.contextSwitches += parts.at(1).toLongLong();
            }
        }
    }
    return cost;
}

// From the moment a downloader closes its file to the file being in today's folder.
void BM_ClosedDownloadToDayFolder(benchmark::State& state)
{
    const ProgramSandbox sandbox;
    const RunningInstance instance(sandbox, RunningInstance::Authorisation::throughTheInstance);
    if (!instance.isReady()) {
        state.SkipWithError("the headless instance did not start");
        return;
    }
    const QByteArray payload(1024 * 1024, 'd');
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int run = 0; run < latencyRuns; ++run) {
            const QString name = QStringLiteral("download-%1.bin").arg(run);
            if (!writeFile(sandbox.downloads() + u'/' + name, payload)) { // closed on return
                state.SkipWithError("could not write the download");
                return;
            }
            const Clock::time_point closed = Clock::now();
            const QString filed = todayFolder(sandbox) + u'/' + name;
            const auto arrived = waitUntil([&] { return QFileInfo::exists(filed); }, std::chrono::seconds(30));
            if (!arrived) {
                state.SkipWithError("a closed download was not filed within 30 s");
                return;
            }
            latencies.push_back(std::chrono::duration<double>(*arrived - closed).count());
        }
    }
    state.counters["median_s"] = percentile(latencies, 0.5);
    state.counters["p95_s"] = percentile(latencies, 0.95);
    state.counters["min_s"] = *std::ranges::min_element(latencies);
    state.counters["max_s"] = *std::ranges::max_element(latencies);
    // The retry tick runs once a second, so latencies cluster; this shows which cluster dominates.
    state.counters["share_over_3s"] =
        static_cast<double>(std::ranges::count_if(latencies, [](double latency) { return latency > 3.0; })) /
        static_cast<double>(latencies.size());
    state.counters["runs"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_ClosedDownloadToDayFolder)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Organising 10,000 files already in Downloads, asked for when the folder is authorised. Files that
// sat in Downloads have been quiet for longer than the 2 s a file must be; ones written a moment
// before would wait for the rest of it, which is not the cost being measured.
void BM_OrganizeExistingFiles(benchmark::State& state)
{
    const ProgramSandbox sandbox;
    if (!createFiles(sandbox.downloads(), existingFileCount)) {
        state.SkipWithError("could not create the files");
        return;
    }
    QThread::msleep(2100);
    for (auto _ : state) {
        const RunningInstance instance(sandbox, RunningInstance::Authorisation::throughTheInstanceOrganizing);
        if (!instance.isReady()) {
            state.SkipWithError("the headless instance did not start or refused the setup");
            return;
        }
        const auto costBefore = costOf(instance.pid());
        const QString downloads = sandbox.downloads();
        const auto firstFiled = waitUntil([&] { return topLevelFileCount(downloads) < existingFileCount; },
                                          std::chrono::seconds(30), std::chrono::milliseconds(20));
        if (!firstFiled) {
            state.SkipWithError("no existing file was organised within 30 s");
            return;
        }
        const auto allFiled = waitUntil([&] { return topLevelFileCount(downloads) == 0; }, std::chrono::minutes(15),
                                        std::chrono::milliseconds(100));
        const Clock::time_point end = allFiled.value_or(Clock::now());
        const int filed = existingFileCount - topLevelFileCount(downloads);
        // The machine may be shared: the instance's own processor time tells its cost apart from waiting.
        if (const auto costAfter = costOf(instance.pid()); costBefore && costAfter && filed > 0) {
            state.counters["cpu_s"] = costAfter->cpuSeconds - costBefore->cpuSeconds;
            state.counters["cpu_us_per_file"] = 1e6 * (costAfter->cpuSeconds - costBefore->cpuSeconds) / filed;
        }
        const double total = std::chrono::duration<double>(end - instance.setupStarted()).count();
        const double moving = std::chrono::duration<double>(end - *firstFiled).count();
        state.SetIterationTime(total);
        state.counters["filed"] = filed;
        state.counters["files_per_s"] = filed / total;
        state.counters["until_first_s"] = std::chrono::duration<double>(*firstFiled - instance.setupStarted()).count();
        state.counters["files_per_s_after_first"] = moving > 0 ? (filed - 1) / moving : 0;
        if (!allFiled)
            state.SkipWithError("not every existing file was organised within 15 minutes");
    }
}
BENCHMARK(BM_OrganizeExistingFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A burst of new downloads: 1 KB files all created at once (each written and closed in turn). The
// time that counts is from the last one's creation until every one of them is in today's folder.
void BM_BurstOfNewDownloads(benchmark::State& state)
{
    constexpr int burstSize = 1000;
    const ProgramSandbox sandbox;
    const RunningInstance instance(sandbox, RunningInstance::Authorisation::throughTheInstance);
    if (!instance.isReady()) {
        state.SkipWithError("the headless instance did not start");
        return;
    }
    const QByteArray payload(1024, 'b');
    for (auto _ : state) {
        const Clock::time_point first = Clock::now();
        for (int index = 0; index < burstSize; ++index) {
            if (!writeFile(sandbox.downloads() + QStringLiteral("/burst-%1.bin").arg(index, 4, 10, QLatin1Char('0')),
                           payload)) {
                state.SkipWithError("could not write the burst");
                return;
            }
        }
        const Clock::time_point last = Clock::now();
        const QString today = todayFolder(sandbox);
        const auto allFiled = waitUntil([&] { return fileCountIn(today) >= burstSize; }, std::chrono::seconds(120),
                                        std::chrono::milliseconds(20));
        if (!allFiled) {
            state.SkipWithError("the burst was not filed within 120 s");
            return;
        }
        const double afterLast = std::chrono::duration<double>(*allFiled - last).count();
        state.SetIterationTime(afterLast);
        state.counters["filed"] = fileCountIn(today);
        state.counters["creating_s"] = std::chrono::duration<double>(last - first).count();
        state.counters["after_last_s"] = afterLast;
        state.counters["within_4s"] = afterLast <= 4.0 ? 1 : 0;
    }
}
BENCHMARK(BM_BurstOfNewDownloads)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// An instance that has nothing to do, watching a Downloads folder of 10,000 files.
void BM_IdleWithFullDownloads(benchmark::State& state)
{
    const ProgramSandbox sandbox;
    if (!createFiles(sandbox.downloads(), existingFileCount)) {
        state.SkipWithError("could not create the files");
        return;
    }
    const RunningInstance instance(sandbox, RunningInstance::Authorisation::beforeStart);
    if (!instance.isReady()) {
        state.SkipWithError("the headless instance did not start");
        return;
    }
    // Start-up work (baseline, index) is not idle time.
    static_cast<void>(waitUntil([] { return false; }, std::chrono::seconds(10), std::chrono::milliseconds(100)));
    for (auto _ : state) {
        const auto before = costOf(instance.pid());
        const Clock::time_point start = Clock::now();
        static_cast<void>(waitUntil([] { return false; }, idleWindow, std::chrono::milliseconds(500)));
        const auto after = costOf(instance.pid());
        if (!before || !after) {
            state.SkipWithError("cannot read the instance's /proc entries");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["startup_cpu_s"] = before->cpuSeconds;
        state.counters["cpu_s"] = after->cpuSeconds - before->cpuSeconds;
        state.counters["wakeups"] = static_cast<double>(after->voluntarySwitches - before->voluntarySwitches);
        state.counters["ctx_switches"] = static_cast<double>(after->contextSwitches - before->contextSwitches);
        state.counters["files_left"] = topLevelFileCount(sandbox.downloads());
    }
}
BENCHMARK(BM_IdleWithFullDownloads)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
