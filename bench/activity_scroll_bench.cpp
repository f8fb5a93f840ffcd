// Scrolling the activity browser through an index of 100,000 files: every step moves the list by
// one screen, lets the events run (the next page is asked for when the last card shows and appended
// when it arrives) and paints the visible cards. Frames slower than 16 ms are counted; after the
// first page there should be none. Both wall-clock time and the main thread's processor time are
// counted: on a busy machine the first also measures the other programs.
#include "controller/ControllerState.h"
#include "controller/LibraryQueries.h"
#include "controller/QuorvelController.h"
#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"
#include "ui/LibraryCardList.h"
#include "ui/LibraryListModel.h"
#include "ui/RecentActivityView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace quorvel;

namespace {

constexpr qint64 frameBudgetNanoseconds = 16'000'000;

int rowCount()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("QUORVEL_SCROLL_ROWS", &ok);
    return ok && rows > 0 ? rows : 100'000;
}

// The main thread's own processor time: what a frame costs, whatever else the machine runs.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "activity scroll bench: %s\n", qPrintable(message));
    std::abort();
}

QList<DownloadFileSnapshot> generatedFiles(int count)
{
    QList<DownloadFileSnapshot> files;
    files.reserve(count);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        DownloadFileSnapshot file;
        file.fileName = QStringLiteral("下载文件-%1-quarterly-report.pdf").arg(i);
        file.relativePath = QStringLiteral("项目/%1/").arg(i / 500) + file.fileName;
        file.fileSystemIdentity = QStringLiteral("v2:6f1c2e0a-1111-4222-8333-944445555666:%1").arg(i);
        file.size = quint64(1000 + i * 37);
        file.modificationDate = start.addSecs(i);
        file.fileCategory = allHistoryFileCategories.at(std::size_t(i) % allHistoryFileCategories.size());
        files.append(file);
    }
    return files;
}

// A controller over a real index of generated files and an empty history, in a folder of its own.
struct ScrollFixture
{
    QTemporaryDir folder;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<QuorvelController> controller;

    explicit ScrollFixture(int rows)
    {
        if (!folder.isValid())
            die(QStringLiteral("no temporary folder"));
        auto index = DownloadsIndexStore::open(folder.filePath(QStringLiteral("index.sqlite")));
        if (!index)
            die(index.error().description());
        if (auto reconciled = index->reconcile(generatedFiles(rows), QDateTime::currentDateTimeUtc()); !reconciled)
            die(reconciled.error().description());
        auto history = HistoryStore::open(folder.filePath(QStringLiteral("history.sqlite")));
        if (!history)
            die(history.error().description());
        preferences =
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        QuorvelControllerDependencies dependencies;
        dependencies.preferences = preferences.get();
        QuorvelControllerStores stores;
        stores.downloadsIndexStore = std::make_unique<DownloadsIndexStore>(std::move(*index));
        stores.historyStore = std::make_unique<HistoryStore>(std::move(*history));
        dependencies.stores = std::move(stores);
        dependencies.openFolder = [](const QString&) {};
        controller = std::make_unique<QuorvelController>(std::move(dependencies));
    }
};

bool waitForPage(const ControllerState& state, LibraryListModel& cards, int shown)
{
    return QTest::qWaitFor(
        [&] { return cards.rowCount() > shown || (!state.isLoadingIndexedFiles() && !cards.canFetchMore({})); }, 60000);
}

void BM_ScrollThroughTheIndex(benchmark::State& bench)
{
    const int rows = rowCount();
    ScrollFixture fixture(rows);
    const ControllerState& state = fixture.controller->state();
    for (auto _ : bench) {
        fixture.controller->library().showRecentActivity();
        RecentActivityView view(*fixture.controller);
        view.resize(RecentActivityView::viewWidth, RecentActivityView::idealHeight);
        view.show();
        LibraryCardList* list = view.fileList();
        LibraryListModel& cards = *list->cards();
        if (!waitForPage(state, cards, 0))
            die(QStringLiteral("the first page never came"));
        QScrollBar* bar = list->verticalScrollBar();
        QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        qint64 frames = 0;
        qint64 slowFrames = 0;
        qint64 slowestNanoseconds = 0;
        qint64 busyFrames = 0;
        qint64 busyPageFrames = 0;
        qint64 busiestNanoseconds = 0;
        QElapsedTimer clock;
        while (true) {
            if (bar->value() == bar->maximum()) {
                const int shown = cards.rowCount();
                if (!state.isLoadingIndexedFiles() && !cards.canFetchMore({}))
                    break;
                // Waiting for the store is no frame: the list simply has nothing further to show yet.
                if (!waitForPage(state, cards, shown))
                    die(QStringLiteral("a page never came"));
                QCoreApplication::processEvents();
                if (cards.rowCount() == shown && bar->value() == bar->maximum())
                    break;
            }
            clock.start();
            const qint64 busyStart = threadNanoseconds();
            const int rowsBefore = cards.rowCount();
            bar->setValue(std::min(bar->value() + list->viewport()->height(), bar->maximum()));
            QCoreApplication::processEvents();
            frame.fill(Qt::transparent);
            list->viewport()->render(&frame);
            const qint64 spent = clock.nsecsElapsed();
            const qint64 busy = threadNanoseconds() - busyStart;
            busiestNanoseconds = std::max(busiestNanoseconds, busy);
            if (busy > frameBudgetNanoseconds) {
                ++busyFrames;
                // A frame in which a page arrived also carries the controller's publication of it.
                if (cards.rowCount() != rowsBefore)
                    ++busyPageFrames;
            }
            ++frames;
            slowestNanoseconds = std::max(slowestNanoseconds, spent);
            if (spent > frameBudgetNanoseconds)
                ++slowFrames;
        }
        if (cards.rowCount() != rows)
            die(QStringLiteral("scrolled through %1 of %2 rows").arg(cards.rowCount()).arg(rows));
        bench.counters["rows"] = double(cards.rowCount());
        bench.counters["frames"] = double(frames);
        bench.counters["frames_over_16ms"] = double(slowFrames);
        bench.counters["slowest_frame_ms"] = double(slowestNanoseconds) / 1e6;
        bench.counters["frames_cpu_over_16ms"] = double(busyFrames);
        bench.counters["of_them_with_a_page"] = double(busyPageFrames);
        bench.counters["busiest_frame_cpu_ms"] = double(busiestNanoseconds) / 1e6;
        fixture.controller->library().hideRecentActivity();
    }
}
BENCHMARK(BM_ScrollThroughTheIndex)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
