/*
 * Tests the library side of the controller: the browser's two lists, revealing and handing over
 * files, exporting history, and how changes in the Downloads tree reach the candidate pipeline.
 * The fixture joins real stores and a temporary folder to a fake file manager on a private bus, so
 * an action can be judged by the bus calls it makes and the status message it leaves. Most tests
 * set up files or records, run a task to its end and compare both. Access to the folder is a flag
 * in the shared state, which tests switch off to see actions refused.
 */
#include "ControllerTestEnvironment.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/LibraryQueries.h"
#include "controller/TodayDownloads.h"
#include "core/FileSystemIdentity.h"
#include "monitoring/DownloadsTreeEventFlag.h"
#include "records/SqliteConnection.h"
#include "services/FreedesktopFileManager.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::runTask;
using test::runVoidTask;
using Call = test::FakeFileManager::Call;

// Gives the form in which the file manager receives a path. Encoding matters because several
// folders have a space in their name: "Day 1" becomes "Day%201", and a plain path would not match
// the recorded call.
QString fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// A larger second makes a newer record, which settles the order in newest-first lists. A failed
// record carries the error "denied" and a successful one carries none.
OperationRecord operation(const QString& name, const QString& source, const QString& destination, bool succeeded,
                          qint64 second)
{
    return OperationRecord(QUuid::createUuid(), name, source, destination,
                           QDateTime::fromSecsSinceEpoch(1'765'000'000 + second, QTimeZone::utc()), succeeded,
                           succeeded ? std::nullopt : std::optional(u"denied"_s), HistoryFileCategory::document,
                           HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// A controller with access to a temporary Downloads folder, real stores, a file manager on a
// private bus and a wall clock fixed on 4 March 2026.
class LibraryQueriesTest : public ::testing::Test
{
protected:
    // The presenter and the clock are set before makeController() builds the controller from the
    // environment. Access is granted directly in the state, so no test here has to go through the
    // folder chooser. If an ASSERT fails in SetUp, gtest does not run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isValid()) << m_bus.errorString().toStdString();
        ASSERT_TRUE(m_fileManager.isServing());
        m_environment.folderPresenter = std::make_shared<FinderFolderPresenter>(
            std::make_shared<FreedesktopFileManager>(m_bus.address()),
            [](QString) -> QCoro::Task<bool> { co_return true; },
            [] { return QList<FinderFolderPresenter::Screen>{}; });
        m_environment.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(12, 0)); };
        m_controller = m_environment.makeController();
        setAccess(true);
    }

    // The path is set in both cases, so setAccess(false) withdraws just the flag. A refusal after
    // it is therefore due to the missing access and not to an empty path.
    void setAccess(bool granted)
    {
        context().downloadsPath = m_environment.downloads();
        context().state.setHasFolderAccess(granted);
    }

    [[nodiscard]] ControllerContext& context() { return m_controller->context(); }
    [[nodiscard]] LibraryQueries& library() { return m_controller->library(); }
    [[nodiscard]] const ControllerState& state() const { return m_controller->state(); }
    [[nodiscard]] QString downloads() const { return m_environment.downloads(); }

    QString write(const QString& relative) { return m_environment.tree().writeFile(u"Downloads/"_s + relative); }
    // result() blocks until the store's actor has written the records, so a query started
    // afterwards can see them.
    void insert(const QList<OperationRecord>& records)
    {
        const auto appended =
            context().historyStore->write([records](HistoryStore& store) { return store.append(records); }).result();
        ASSERT_TRUE(appended.has_value());
    }
    bool reconcile() { return runVoidTask(library().reconcileDownloadsIndex()); }

    // The index row of a file as the reconciliation records it.
    [[nodiscard]] IndexedDownloadFile indexed(const QString& relative) const
    {
        IndexedDownloadFile file;
        file.relativePath = relative;
        file.fileName = relative.section(u'/', -1);
        // The identity is read from disk at the time of the call, so a row for a file that is to
        // be deleted or replaced must be built first. The fallback allows a row for a path with no
        // file, such as "x.pdf" in the reveal test.
        file.fileSystemIdentity =
            FileSystemIdentity::identifier(downloads() + u'/' + relative, false, false).value_or(u"v2:none:1"_s);
        return file;
    }

    // The file manager calls made by `action`, which must finish.
    QList<Call> callsOf(QCoro::Task<> action)
    {
        // Remembering the size first leaves out the calls of earlier actions, so each table row is
        // compared with its own calls alone.
        const qsizetype before = m_fileManager.calls().size();
        EXPECT_TRUE(runVoidTask(std::move(action)));
        return m_fileManager.calls().sliced(before);
    }

    // The order of these members matters: the file manager needs the bus address when it is built,
    // and the controller, declared last, is destroyed before the environment and the bus it works
    // with.
    test::PrivateSessionBus m_bus;
    test::FakeFileManager m_fileManager{m_bus.address()};
    test::ControllerTestEnvironment m_environment;
    std::unique_ptr<QuorvelController> m_controller;
};

// --- The browser ----------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, OpeningTheBrowserLoadsBothListsAndReconciliationsReloadOnlyTheShownFiles)
{
    write(u"a.pdf"_s);
    write(u"Day/b.txt"_s);
    insert({operation(u"one.pdf"_s, u"/s/1"_s, u"/d/1"_s, true, 1),
            operation(u"two.pdf"_s, u"/s/2"_s, u"/d/2"_s, true, 2),
            operation(u"three.pdf"_s, u"/s/3"_s, u"/d/3"_s, false, 3)});
    ASSERT_TRUE(reconcile());
    EXPECT_EQ(state().indexedFileCount(), 2);

    // Starts from the opposite of what is expected, history scope and open settings, so that
    // showRecentActivity() has to change both.
    library().setLibraryQueryScope(LibraryQueryScope::operations);
    context().state.setShowingSettings(true);
    library().showRecentActivity();
    EXPECT_TRUE(state().isShowingRecentActivity());
    EXPECT_FALSE(state().isShowingSettings());
    EXPECT_EQ(library().libraryQueryScope(), LibraryQueryScope::files);
    ASSERT_NE(library().historyQuery(), nullptr);
    HistoryQuery& history = *library().historyQuery();
    IndexedFileQuery& files = library().indexedFileQuery();
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.records().size() == 2 && history.records().size() == 3; }, 5000));
    // Counted on a connection of its own to the store's database, wherever that file is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return history.totalCount() == 3 && files.totalCount() == 2; }, 5000));
    EXPECT_EQ(state().historyTotalCount(), 3);

    write(u"c.pdf"_s);
    ASSERT_TRUE(reconcile());
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.records().size() == 3 && !files.isLoading(); }, 5000));
    EXPECT_EQ(state().indexedFileCount(), 3);

    // Shown on the history: the file list is left as it is.
    library().setLibraryQueryScope(LibraryQueryScope::operations);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !history.isLoading(); }, 5000));
    // With the history in view, a reconciliation may update the count of present files but must
    // not start a file query. An unchanged generation proves that none was started, not merely
    // that none has finished.
    const qint64 generation = files.generation();
    write(u"d.pdf"_s);
    ASSERT_TRUE(reconcile());
    EXPECT_EQ(state().indexedFileCount(), 4);
    EXPECT_EQ(files.generation(), generation);
    EXPECT_EQ(files.records().size(), 3);

    library().setLibraryQueryScope(LibraryQueryScope::files);
    EXPECT_TRUE(QTest::qWaitFor([&] { return files.records().size() == 4 && !files.isLoading(); }, 5000));

    library().hideRecentActivity();
    EXPECT_FALSE(state().isShowingRecentActivity());
    write(u"e.pdf"_s);
    ASSERT_TRUE(reconcile());
    // The one step since the generation was noted comes from switching back to the files scope
    // above. Reconciling e.pdf while the browser was hidden added none, and so the list still has
    // 4 rows although 5 files exist.
    EXPECT_EQ(files.generation(), generation + 1) << "a hidden browser is not reloaded";
    EXPECT_EQ(files.records().size(), 4) << "loaded pages stay";

    // Closing the browser while typing drops the searches not yet run.
    library().showRecentActivity();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !files.isLoading() && !history.isLoading(); }, 5000));
    files.updateSearchText(u"a"_s);
    history.updateSearchText(u"one"_s);
    library().hideRecentActivity();
    EXPECT_FALSE(files.isSearchPending());
    EXPECT_FALSE(history.isSearchPending());
}

TEST_F(LibraryQueriesTest, EverySavedRecordRefreshesTheRecentListAndAFailureToReadItBackPausesOrganisation)
{
    library().showRecentActivity();
    const OperationRecord first = operation(u"first.pdf"_s, downloads() + u"/first.pdf"_s, u"/d/first.pdf"_s, true, 1);
    // runTask() gives an optional, so comparing with true asks both that the task finished and
    // that it succeeded. By then the recent list, the total and the open history list are already
    // up to date, so nothing below has to wait.
    ASSERT_EQ(runTask(m_controller->pipeline().persistOperation(first)), true);
    EXPECT_EQ(state().recentOperations(), QList<OperationRecord>{first});
    EXPECT_EQ(state().totalOperationCount(), 1);
    EXPECT_EQ(library().historyQuery()->records(), QList<OperationRecord>{first}) << "the open browser reloaded";
    EXPECT_FALSE(state().isPaused());

    // A newest row that cannot be read: the next record is written but the list cannot be read back.
    auto raw = SqliteConnection::open(m_environment.tree().path(u"stores/history.sqlite"_s));
    ASSERT_TRUE(raw.has_value());
    // The time 4000000000 is far later than the records' 1'765'000'000 or so, which puts this row
    // at the top of the newest-first list. Its id cannot be parsed, so reading the recent list
    // fails on it.
    ASSERT_TRUE(raw->execute(u"INSERT INTO history_records VALUES ('not-a-uuid', 'x', '/s', '/d', 4000000000.0, 1, "
                             u"NULL, 'document', 1, 'automaticDownload', 'fileMove');"_s)
                    .has_value());
    const OperationRecord second = operation(u"second.pdf"_s, downloads() + u"/second.pdf"_s, u"/d/s.pdf"_s, true, 2);
    EXPECT_EQ(runTask(m_controller->pipeline().persistOperation(second)), false);
    EXPECT_TRUE(state().isPaused());
    const QString prefix = u"无法保存整理记录，自动整理已暂停："_s;
    EXPECT_TRUE(state().statusMessage().startsWith(prefix) && state().statusMessage().size() > prefix.size())
        << state().statusMessage().toStdString();
    // The recent list keeps its last good content when it cannot be read back.
    EXPECT_EQ(state().recentOperations(), QList<OperationRecord>{first});
}

// --- Showing items --------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, RevealingAnIndexedFileSelectsItOrOpensTheNearestSurvivingFolderInsideDownloads)
{
    const QString present = write(u"Year/Day 1/present.pdf"_s);
    write(u"Year/Day 2/gone.pdf"_s);
    write(u"Old/Day 3/gone.pdf"_s);
    write(u"Kept/replaced.pdf"_s);
    // These rows must be built before the files are removed below, while their identities can
    // still be read.
    const IndexedDownloadFile presentFile = indexed(u"Year/Day 1/present.pdf"_s);
    const IndexedDownloadFile dayFolderGone = indexed(u"Year/Day 2/gone.pdf"_s);
    const IndexedDownloadFile treeGone = indexed(u"Old/Day 3/gone.pdf"_s);
    const IndexedDownloadFile replaced = indexed(u"Kept/replaced.pdf"_s);
    ASSERT_TRUE(QDir(downloads() + u"/Year/Day 2"_s).removeRecursively());
    ASSERT_TRUE(QDir(downloads() + u"/Old"_s).removeRecursively());
    // Moving the old file instead of deleting it keeps its inode in use, so the new file of the
    // same name cannot be given the same one. The two identities are then sure to differ.
    ASSERT_TRUE(QFile::rename(downloads() + u"/Kept/replaced.pdf"_s, m_environment.tree().path(u"kept-away.pdf"_s)));
    write(u"Kept/replaced.pdf"_s); // the same name, another file

    const QString moved = u"文件已移动或删除，已打开最后记录位置。"_s;
    IndexedDownloadFile outside = indexed(u"x.pdf"_s);
    outside.relativePath = u"../outside.pdf"_s;
    struct Row
    {
        const char* name;
        IndexedDownloadFile file;
        QList<Call> calls;
        QString message;
    };
    // A reveal selects the file if path and identity still match. Otherwise it climbs to the
    // nearest folder left: Year survives because Day 1 is still in it, while for Old the climb
    // ends at Downloads itself. A path that leaves Downloads through ".." makes no call at all.
    // The first row keeps the message "before", since a plain success says nothing.
    const QList<Row> rows = {
        {"present", presentFile, {{u"ShowItems"_s, {fileUri(present)}}}, u"before"_s},
        {"day folder deleted", dayFolderGone, {{u"ShowFolders"_s, {fileUri(downloads() + u"/Year"_s)}}}, moved},
        {"its parents deleted too", treeGone, {{u"ShowFolders"_s, {fileUri(downloads())}}}, moved},
        {"replaced by another file", replaced, {{u"ShowFolders"_s, {fileUri(downloads() + u"/Kept"_s)}}}, moved},
        {"outside Downloads", outside, {}, u"索引路径不在当前授权的“下载”文件夹内。"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context().state.setStatusMessage(u"before"_s);
        EXPECT_EQ(callsOf(library().revealIndexedFile(row.file)), row.calls);
        EXPECT_EQ(state().statusMessage(), row.message);
    }

    // With the Downloads folder itself gone there is nothing left to open.
    const QString away = m_environment.tree().path(u"Downloads-away"_s);
    ASSERT_TRUE(QDir().rename(downloads(), away));
    EXPECT_EQ(callsOf(library().revealIndexedFile(dayFolderGone)), QList<Call>{});
    EXPECT_EQ(state().statusMessage(), u"文件及其最后记录位置已不存在。"_s);
    // Put back so that the next refusal is caused by the missing access and not by the missing
    // folder.
    ASSERT_TRUE(QDir().rename(away, downloads()));

    setAccess(false);
    EXPECT_EQ(callsOf(library().revealIndexedFile(presentFile)), QList<Call>{});
    EXPECT_EQ(state().statusMessage(), u"请先重新授权“下载”文件夹。"_s);
}

TEST_F(LibraryQueriesTest, RevealingAHistoryRecordSelectsItOrOpensItsRecordedFolder)
{
    const QString present = write(u"Day/present.pdf"_s);
    const QString folder = m_environment.tree().makeDirectory(u"Downloads/Later"_s);
    struct Row
    {
        const char* name;
        OperationRecord record;
        QList<Call> calls;
        QString message;
    };
    // A history record is followed by its destination path. If the file is gone, the folder
    // recorded for it is opened, here the empty Later. A destination outside Downloads makes no
    // call, whatever the record says.
    const QList<Row> rows = {
        {"present",
         operation(u"present.pdf"_s, downloads() + u"/present.pdf"_s, present, true, 1),
         {{u"ShowItems"_s, {fileUri(present)}}},
         u"before"_s},
        {"moved away",
         operation(u"gone.pdf"_s, downloads() + u"/gone.pdf"_s, folder + u"/gone.pdf"_s, true, 2),
         {{u"ShowFolders"_s, {fileUri(folder)}}},
         u"记录中的文件可能已移动或删除，已打开其记录位置。"_s},
        {"outside Downloads",
         operation(u"x.pdf"_s, u"/elsewhere/x.pdf"_s, u"/elsewhere/day/x.pdf"_s, true, 3),
         {},
         u"记录中的文件和所在文件夹已不存在，或路径不在当前授权的“下载”文件夹内。"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context().state.setStatusMessage(u"before"_s);
        EXPECT_EQ(callsOf(library().revealHistoryRecord(row.record)), row.calls);
        EXPECT_EQ(state().statusMessage(), row.message);
    }

    setAccess(false);
    EXPECT_EQ(callsOf(library().revealHistoryRecord(rows.front().record)), QList<Call>{});
    EXPECT_EQ(state().statusMessage(), u"请先授权“下载”文件夹。"_s);
}

// --- The companion --------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, OnlyAnItemThatIsStillThereIsHandedToTheCompanion)
{
    // An empty folder takes the place of the system's data folders, so a desktop entry installed
    // on the machine cannot influence the test.
    const test::TemporaryTree system;
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.root()));
    const QString received = m_environment.tree().path(u"received"_s);
    // The entry starts a recorder program in place of the real application. It is given the path
    // of an output file and, through %F, the files handed over, so a non-empty output file shows
    // that the launch took place.
    m_environment.tree().writeFile(u"data/applications/com.stowly.app.desktop"_s,
                                   "[Desktop Entry]\nType=Application\nExec=\"" +
                                       QByteArray(QUORVEL_ARGUMENT_RECORDER) + "\" \"" + QFile::encodeName(received) +
                                       "\" %F\nX-StowlyExternalFileImportVersion=1\n");
    const QString path = write(u"Day/report.pdf"_s);
    const IndexedDownloadFile file = indexed(u"Day/report.pdf"_s);
    const OperationRecord record = operation(u"report.pdf"_s, downloads() + u"/report.pdf"_s, path, true, 1);

    EXPECT_FALSE(library().canAddIndexedFileToStowly(file)) << "not known to be ready before a check";
    EXPECT_FALSE(library().canAddHistoryRecordToStowly(record));
    m_controller->today().refreshStowlyIntegrationStatus();
    EXPECT_TRUE(library().canAddIndexedFileToStowly(file));
    EXPECT_TRUE(library().canAddHistoryRecordToStowly(record));

    QSignalSpy finished(&m_controller->today(), &TodayDownloads::stowlyHandOffFinished);
    library().addIndexedFileToStowly(file);
    EXPECT_EQ(state().statusMessage(), u"正在将“report.pdf”添加到Stowly…"_s);
    ASSERT_TRUE(finished.wait());
    library().addHistoryRecordToStowly(record);
    EXPECT_EQ(state().statusMessage(), u"正在将“report.pdf”添加到Stowly…"_s);
    ASSERT_TRUE(finished.wait());
    // The recorder runs as a process of its own and may write later than the signal, so its output
    // is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(received).size() > 0; }));

    setAccess(false);
    EXPECT_FALSE(library().canAddIndexedFileToStowly(file));
    EXPECT_FALSE(library().canAddHistoryRecordToStowly(record));
    setAccess(true);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(library().canAddIndexedFileToStowly(file));
    EXPECT_FALSE(library().canAddHistoryRecordToStowly(record));
    // The check is made again when the action is called, not just when it is offered: with the
    // file deleted, the message is set at once and nothing is launched.
    library().addIndexedFileToStowly(file);
    EXPECT_EQ(state().statusMessage(), u"该下载记录对应的文件已移动、删除或被替换，无法添加到Stowly。"_s);
    library().addHistoryRecordToStowly(record);
    EXPECT_EQ(state().statusMessage(), u"该整理记录对应的文件已移动或删除，无法添加到Stowly。"_s);
    // Lets queued events run, so that a hand-off started by mistake has a chance to be counted.
    // The 2 are the launches made while the file was there.
    QTest::qWait(0);
    EXPECT_EQ(finished.size(), 2) << "nothing more was launched";
    qunsetenv("XDG_DATA_DIRS");
}

// --- Export ---------------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, ExportWritesTheFilteredHistoryToTheChosenFileAndShowsIt)
{
    insert({operation(u"kept-one.pdf"_s, u"/s/1"_s, u"/d/1"_s, true, 1),
            operation(u"refused.pdf"_s, u"/s/2"_s, u"/d/2"_s, false, 2),
            operation(u"kept-two.pdf"_s, u"/s/3"_s, u"/d/3"_s, true, 3)});
    // The export takes its filter from the history query. Of the three records only refused.pdf
    // failed, which gives the 1 in the status message.
    library().historyQuery()->setOutcome(HistoryOutcomeFilter::failed);
    m_environment.tree().makeDirectory(u"exports"_s);
    // A reference to the chooser's own list, so last() gives the request made in the current row.
    const QList<SaveFileChooserRequest>& requests = m_environment.saveChooser.requests;

    struct Row
    {
        HistoryExportFormat format;
        QString fileName;
        SaveFileChooserRequest request;
    };
    // The date in the suggested names comes from the fixture's fixed clock, 4 March 2026; with the
    // real clock they would change daily.
    const Row rows[] = {
        {HistoryExportFormat::csv,
         u"history.csv"_s,
         {u"导出整理记录"_s, u"导出"_s, u"Quorvel-整理记录-2026-03-04.csv"_s, u"text/csv"_s}},
        {HistoryExportFormat::json,
         u"history.json"_s,
         {u"导出整理记录"_s, u"导出"_s, u"Quorvel-整理记录-2026-03-04.json"_s, u"application/json"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fileName.toStdString());
        const QString destination = m_environment.tree().path(u"exports/"_s + row.fileName);
        m_environment.saveChooser.answer = destination;
        EXPECT_EQ(callsOf(library().exportHistory(row.format)),
                  (QList<Call>{{u"ShowItems"_s, {fileUri(destination)}}}));
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.last(), row.request);
        EXPECT_EQ(state().statusMessage(), u"已导出 1 条整理记录。"_s);
        const QByteArray written = m_environment.tree().read(u"exports/"_s + row.fileName);
        EXPECT_TRUE(written.contains("refused.pdf"));
        EXPECT_FALSE(written.contains("kept-"));
    }

    // Cancelled: nothing is written, said or shown.
    m_environment.saveChooser.answer.reset();
    context().state.setStatusMessage(u"before"_s);
    EXPECT_EQ(callsOf(library().exportHistory(HistoryExportFormat::csv)), QList<Call>{});
    EXPECT_EQ(state().statusMessage(), u"before"_s);
    // The two files are history.csv and history.json from the rows above; the cancelled export
    // added no third.
    EXPECT_EQ(QDir(m_environment.tree().path(u"exports"_s)).entryList(QDir::Files).size(), 2);

    // A folder that does not exist cannot receive the file.
    m_environment.saveChooser.answer = m_environment.tree().path(u"missing/history.csv"_s);
    EXPECT_EQ(callsOf(library().exportHistory(HistoryExportFormat::csv)), QList<Call>{});
    const QString failed = u"导出整理记录失败："_s;
    EXPECT_TRUE(state().statusMessage().startsWith(failed) && state().statusMessage().size() > failed.size())
        << state().statusMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_environment.tree().path(u"missing"_s)));
}

// --- Tree events and the pipeline -----------------------------------------------------------

TEST_F(LibraryQueriesTest, ATreeChangeInsideAPendingExtractedFolderRestartsItsQuietInterval)
{
    // The pipeline's clock is replaced before the folder is enqueued, so its first activity is
    // stamped with a known 1000s. The test moves this variable instead of waiting for real time.
    Uptime uptime = 1000s;
    context().uptime = [&] { return uptime; };
    const QString folder = m_environment.tree().makeDirectory(u"Downloads/unpacked"_s);
    m_environment.tree().makeDirectory(u"Downloads/unpacked-2"_s);
    const auto snapshot = context().scanner.snapshot(folder);
    ASSERT_TRUE(snapshot.has_value());
    ExtractedFolderEvidence evidence;
    evidence.folderURL = folder;
    evidence.folderIdentity = snapshot->identity;
    CandidatePipeline& pipeline = m_controller->pipeline();
    ASSERT_TRUE(pipeline.enqueuePendingCandidate(*snapshot, CandidateOrigin::runtimeDownload,
                                                 ExistingFileOrganizationScope::topLevel, evidence));
    const auto lastActivity = [&] {
        return pipeline.pendingCandidate(snapshot->identity)->folderFinalization->lastActivityUptime();
    };
    ASSERT_EQ(lastActivity(), 1000s);

    using namespace DownloadsTreeEventFlag;
    struct Row
    {
        const char* name;
        QString path;
        quint32 flags;
        bool restarts;
    };
    // The sibling "unpacked-2" begins with the same text as "unpacked", so comparing bare prefixes
    // would wrongly match it; a path counts as inside when it is the folder or follows it after a
    // slash. Dropped events and a replaced root name no exact place, so a change inside the folder
    // cannot be ruled out and the interval restarts.
    const Row rows[] = {
        {"a file inside", folder + u"/sub/a.txt"_s, itemCreated | itemIsFile, true},
        {"the folder itself", folder, itemInodeMetaMod | itemIsDir, true},
        {"a sibling sharing its name's start", folder + u"-2/a.txt"_s, itemCreated | itemIsFile, false},
        {"elsewhere in Downloads", downloads() + u"/other.pdf"_s, itemModified | itemIsFile, false},
        {"events dropped anywhere", downloads(), mustScanSubDirs | kernelDropped, true},
        {"the root replaced", downloads(), rootChanged, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Uptime before = lastActivity();
        // One second per row makes each restart visible. The first two rows move the activity to
        // 1001s and 1002s, the next two leave it at 1002s while the clock reaches 1004s, and the
        // last two end at 1006s.
        uptime += 1s;
        library().reconciler().handleDownloadsTreeEvent(
            DownloadsTreeChangeEvent::fromBatch({row.path}, {row.flags}, {1}, QDateTime::currentDateTimeUtc()));
        EXPECT_EQ(lastActivity(), row.restarts ? uptime : before);
    }

    // An event stamped earlier never moves the activity back.
    const Uptime latest = lastActivity();
    // Set below the latest activity of 1006s: taking over this value would make the folder look
    // quiet for longer than it has been.
    uptime = 900s;
    library().reconciler().handleDownloadsTreeEvent(DownloadsTreeChangeEvent::fromBatch(
        {folder + u"/a.txt"_s}, {itemModified}, {2}, QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(lastActivity(), latest);
    // Drops an index reconciliation that the events may have left waiting, so it does not start
    // while the fixture is taken down.
    library().cancelIndexDebounce();
}

TEST_F(LibraryQueriesTest, ASettledTreeReconciliationRescansOnlyWhenExtractedFoldersAreOrganised)
{
    struct Row
    {
        const char* name;
        bool organizeExtractedFolders;
        bool paused;
        bool scans;
    };
    // Each of the last two rows changes one condition against the first, so either setting alone
    // is shown to prevent the scan.
    const Row rows[] = {
        {"organising", true, false, true},
        {"extracted folders off", false, false, false},
        {"paused", true, true, false},
    };
    CandidatePipeline& pipeline = m_controller->pipeline();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context().state.setOrganizeExtractedFoldersEnabled(row.organizeExtractedFolders);
        context().state.setPaused(row.paused);
        const int before = pipeline.completedScanCount();
        // The signal is emitted directly, so the test covers the reaction to a settled tree
        // without real file changes or a debounce. The count was read after the settings were
        // applied, so it measures what this emission sets off.
        Q_EMIT library().reconciler().treeChangesReconciled();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pipeline.isScanInProgress(); }, 5000));
        EXPECT_EQ(pipeline.completedScanCount(), before + (row.scans ? 1 : 0));
    }
}

} // namespace
} // namespace quorvel
