/*
 * Drives today's folder through a controller: listing and watching it, opening it in a file
 * manager, revealing one file and handing a file to a companion application. The fixture supplies
 * a temporary tree, a private session bus and a fake file manager whose recorded calls show what
 * reached the desktop. Tests arrange the disk, the metadata store or the state first, then
 * refresh, open or hand off, and finally compare the list, status message, stored folders and
 * calls. Refused openings must leave no call behind.
 */
#include "ControllerTestEnvironment.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/TodayDownloads.h"
#include "core/ArchiveDay.h"
#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "records/LocalMetadataStore.h"
#include "services/FreedesktopFileManager.h"
#include "services/StowlyIntegrationContract.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::runTask;
using test::runVoidTask;

// Expected after the first opening and again after the second, which leaves the message standing.
const QString createdMessage = u"已创建今日文件夹。"_s;

// A failed ASSERT returns from this helper alone: the failure is recorded, but the calling test
// goes on.
void setModificationTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Noon in UTC, so the expected order and times do not depend on the time zone of the machine.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// Gives the encoded form in which the fake file manager reports paths: a space becomes %20 and a
// double quote %22.
QString fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// A controller with access to a temporary Downloads folder and a file manager on a private bus.
class TodayDownloadsTest : public ::testing::Test
{
protected:
    // The order matters: the bus must be valid before its address is used, and the presenter must
    // be in the environment before the controller is made from it. Access is granted last because
    // it is written into the controller's own context.
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isValid()) << m_bus.errorString().toStdString();
        ASSERT_TRUE(m_fileManager.isServing());
        // The first callback notes the path and reports success without opening anything; the
        // second reports no screens, so a display requested by name cannot be found.
        m_environment.folderPresenter = std::make_shared<FinderFolderPresenter>(
            std::make_shared<FreedesktopFileManager>(m_bus.address()),
            [this](QString path) -> QCoro::Task<bool> {
                m_ordinaryOpens.append(path);
                co_return true;
            },
            [] { return QList<FinderFolderPresenter::Screen>{}; });
        m_controller = m_environment.makeController();
        grantAccess(*m_controller);
    }

    // Sets the path and the flag separately, which lets a test withdraw access later by clearing
    // the flag while the path stays.
    void grantAccess(QuorvelController& controller)
    {
        controller.context().downloadsPath = m_environment.downloads();
        controller.context().state.setHasFolderAccess(true);
    }

    [[nodiscard]] ControllerContext& context() { return m_controller->context(); }
    [[nodiscard]] TodayDownloads& today() { return m_controller->today(); }
    [[nodiscard]] const ControllerState& state() const { return m_controller->state(); }
    [[nodiscard]] static QString todayIdentifier()
    {
        return ArchiveDay::fromDate(QDateTime::currentDateTimeUtc()).encoded();
    }
    // Managed folder records hold this relative form, and the tree helpers need it after
    // "Downloads/". The optional is dereferenced unchecked, so call this after SetUp has set the
    // Downloads path.
    [[nodiscard]] QString relativeTodayFolder() const
    {
        return QDir(m_environment.downloads()).relativeFilePath(*m_controller->today().todayFolderPath());
    }
    [[nodiscard]] QString todayFolder() const { return *m_controller->today().todayFolderPath(); }

    // Taking the result here makes the store's answer available synchronously, so tests can
    // compare it directly.
    QList<ManagedDayFolder> managedFolders()
    {
        return context()
            .metadataStore->read([](LocalMetadataStore& store) { return store.loadManagedFolders(); })
            .result();
    }
    // The folder is captured by value, so the write does not depend on the caller's reference. The
    // result is fetched before returning, so the record is in place when the test opens the
    // folder.
    void storeManagedFolder(const ManagedDayFolder& folder)
    {
        const auto stored =
            context()
                .metadataStore->write([folder](LocalMetadataStore& store) { return store.upsertManagedFolder(folder); })
                .result();
        ASSERT_TRUE(stored.has_value());
    }
    // Whether the folder was opened; false when the task did not finish either.
    bool openToday(std::optional<QString> display = std::nullopt)
    {
        return runTask(m_controller->openTodayFolder(std::move(display))).value_or(false);
    }

    // Declaration order matters: the file manager is constructed from the bus address. Destruction
    // runs in reverse, so the controller goes first, and the list that the presenter's callback
    // appends to outlives the environment holding that presenter.
    test::PrivateSessionBus m_bus;
    test::FakeFileManager m_fileManager{m_bus.address()};
    QStringList m_ordinaryOpens;
    test::ControllerTestEnvironment m_environment;
    std::unique_ptr<QuorvelController> m_controller;
};

TEST_F(TodayDownloadsTest, TheFolderIsTodaysRouteUnderTheDownloadsFolder)
{
    const ArchiveDay day = ArchiveDay::fromDate(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(todayFolder(), m_environment.downloads() + u'/' + ArchivePathRouter::dayFolderName(day));
    // The trailing slash of the base must not be doubled in the result.
    EXPECT_EQ(TodayDownloads::managedFolderURL(u"Year 2020/Month 2020-01/Day 2020-01-02"_s, u"/d/"_s),
              u"/d/Year 2020/Month 2020-01/Day 2020-01-02"_s);
    // A parent step, a leading slash and an empty component are each refused, so a stored relative
    // path cannot lead out of the base folder.
    EXPECT_FALSE(TodayDownloads::managedFolderURL(u"Day/../x"_s, u"/d"_s).has_value());
    EXPECT_FALSE(TodayDownloads::managedFolderURL(u"/Day"_s, u"/d"_s).has_value());
    EXPECT_FALSE(TodayDownloads::managedFolderURL(u"Month//Day"_s, u"/d"_s).has_value());
}

TEST_F(TodayDownloadsTest, BeforeTheFirstDownloadTheListIsEmptyAndNothingWatches)
{
    // A marker text: if it survives the refresh, a folder that does not exist yet was treated as
    // normal and not reported.
    context().state.setStatusMessage(u"before"_s);
    today().refreshTodayFilesNow();
    EXPECT_TRUE(today().todayFiles().isEmpty());
    EXPECT_FALSE(today().isTodayMonitorRunning());
    EXPECT_EQ(state().statusMessage(), u"before"_s);
}

TEST_F(TodayDownloadsTest, TheListIsNewestFirstWithFinderNameOrderAndRecordTimes)
{
    const QString relative = relativeTodayFolder();
    auto& tree = m_environment.tree();
    const QString filed = tree.writeFile(u"Downloads/"_s + relative + u"/filed.pdf"_s);
    // By its modification time this file would come last; it comes second because the time of its
    // record takes precedence.
    setModificationTime(filed, at(2001, 1, 1)); // older than its record
    for (const QString& name : {u"file 10.txt"_s, u"File 3.txt"_s, u"file 2.txt"_s})
        setModificationTime(tree.writeFile(u"Downloads/"_s + relative + u'/' + name), at(2024, 5, 1));
    const QString byHand = tree.writeFile(u"Downloads/"_s + relative + u"/copied.txt"_s);
    setModificationTime(byHand, at(2023, 1, 1));
    tree.makeDirectory(u"Downloads/"_s + relative + u"/Unpacked"_s); // modified now: the newest
    // The hidden file and the link below are on disk but missing from the six expected names.
    tree.writeFile(u"Downloads/"_s + relative + u"/.hidden"_s);
    tree.makeSymbolicLink(u"Downloads/"_s + relative + u"/link.pdf"_s, filed);

    // The records share the listed file's path and differ in time and outcome, so the choice
    // between them rests on those two.
    const auto record = [&](const QDateTime& when, bool succeeded) {
        return OperationRecord(QUuid::createUuid(), u"filed.pdf"_s, m_environment.downloads() + u"/filed.pdf"_s, filed,
                               when, succeeded, std::nullopt, std::nullopt, HistoryOperationTrigger::automaticDownload,
                               HistoryOperationKind::fileMove);
    };
    // The later successful record counts; a failed one never does.
    context().state.setRecentOperations(
        {record(at(2026, 1, 1), false), record(at(2025, 3, 1), true), record(at(2025, 2, 1), true)});

    today().refreshTodayFilesNow();
    QStringList names;
    for (const TodayFileItem& item : today().todayFiles())
        names.append(item.name);
    // Newest first: the folder made just now, filed.pdf at its record time of 2025-03-01, three
    // files sharing 2024-05-01, then copied.txt from 2023. The tie is settled by name, ignoring
    // case and reading digits as numbers, hence 2, 3, 10 and not 10, 2, 3.
    EXPECT_EQ(names, (QStringList{u"Unpacked"_s, u"filed.pdf"_s, u"file 2.txt"_s, u"File 3.txt"_s, u"file 10.txt"_s,
                                  u"copied.txt"_s}));
    // Stops the test before the indexed access below if the list is shorter than expected.
    ASSERT_EQ(today().todayFiles().size(), 6);
    const TodayFileItem& first = today().todayFiles()[0];
    EXPECT_TRUE(first.isDirectory);
    const TodayFileItem& second = today().todayFiles()[1];
    EXPECT_EQ(second.completedAt, at(2025, 3, 1));
    EXPECT_EQ(second.id, filed);
    // The id is the path, while this identity belongs to the file itself. Revealing needs it to
    // notice another file under the same name.
    EXPECT_EQ(second.fileSystemIdentity, FileSystemIdentity::identifier(filed, false, false));
    EXPECT_FALSE(second.isDirectory);
    // A file without a record falls back to its modification time.
    EXPECT_EQ(today().todayFiles().last().completedAt, at(2023, 1, 1));
    EXPECT_TRUE(today().isTodayMonitorRunning());
    EXPECT_EQ(today().todayMonitorPath(), todayFolder());
}

TEST_F(TodayDownloadsTest, TheListFollowsFilingsAndTheFolderGoingAway)
{
    // The folder has to exist before the refresh, since a missing one leaves the monitor off.
    m_environment.tree().makeDirectory(u"Downloads/"_s + relativeTodayFolder());
    today().refreshTodayFilesNow();
    ASSERT_TRUE(today().isTodayMonitorRunning());
    ASSERT_TRUE(today().todayFiles().isEmpty());

    // A filing as the monitor sees it: the finished download is renamed into the day folder.
    const QString download = m_environment.tree().writeFile(u"Downloads/report.pdf"_s);
    ASSERT_TRUE(QFile::rename(download, todayFolder() + u"/report.pdf"_s));
    // No refresh is called after the rename: the new entry has to arrive through the monitor while
    // the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return today().todayFiles().size() == 1; }));
    EXPECT_EQ(today().todayFiles().constFirst().id, todayFolder() + u"/report.pdf"_s);

    // Losing the watched folder must stop the monitor, empty the list and clear the monitored
    // path, so that no stale entry stays behind.
    ASSERT_TRUE(QDir(todayFolder()).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !today().isTodayMonitorRunning(); }));
    EXPECT_TRUE(today().todayFiles().isEmpty());
    EXPECT_FALSE(today().todayMonitorPath().has_value());
}

TEST_F(TodayDownloadsTest, ALinkInPlaceOfTodaysFolderIsNeverListed)
{
    const QString elsewhere = m_environment.tree().makeDirectory(u"elsewhere"_s);
    // The link target holds a visible file, so following the link would show up as a list that is
    // not empty.
    m_environment.tree().writeFile(u"elsewhere/secret.txt"_s);
    m_environment.tree().makeSymbolicLink(u"Downloads/"_s + relativeTodayFolder(), elsewhere);
    today().refreshTodayFilesNow();
    EXPECT_TRUE(today().todayFiles().isEmpty());
    EXPECT_FALSE(today().isTodayMonitorRunning());
    // Unlike a missing folder, which is passed over silently, a link in its place is reported to
    // the user.
    EXPECT_EQ(state().statusMessage(), u"今日归档路径是符号链接，Quorvel 不会访问该路径。"_s);
}

TEST_F(TodayDownloadsTest, WithoutAccessTheListIsEmptyAndOpeningIsRefused)
{
    m_environment.tree().writeFile(u"Downloads/"_s + relativeTodayFolder() + u"/a.txt"_s);
    today().refreshTodayFilesNow();
    // Proves that the file is listed while access is granted, so the empty list below comes from
    // the lost access.
    ASSERT_EQ(today().todayFiles().size(), 1);

    context().state.setHasFolderAccess(false);
    today().refreshTodayFilesNow();
    EXPECT_TRUE(today().todayFiles().isEmpty());
    EXPECT_FALSE(today().isTodayMonitorRunning());
    EXPECT_FALSE(openToday());
    EXPECT_EQ(state().statusMessage(), u"请先授权“下载”文件夹。"_s);
    EXPECT_TRUE(m_fileManager.calls().isEmpty());
}

TEST_F(TodayDownloadsTest, OpeningWithoutTheMetadataStoreIsRefusedBeforeAnythingIsCreated)
{
    // A second environment is needed because the fixture's controller was made with its stores
    // injected.
    test::ControllerTestEnvironment environment;
    environment.tree().writeFile(u"data/com.tessmark.Quorvel"_s); // no store can open there
    // Sharing the presenter means that an unwanted opening would show up in this fixture's file
    // manager calls.
    environment.folderPresenter = m_environment.folderPresenter;
    const auto controller = environment.makeController(/*injectStores=*/false);
    controller->context().downloadsPath = environment.downloads();
    controller->context().state.setHasFolderAccess(true);

    // Compared as an optional to tell a finished refusal from a task that did not finish;
    // openToday would return false for both.
    EXPECT_EQ(runTask(controller->openTodayFolder(std::nullopt)), std::optional(false));
    EXPECT_EQ(controller->state().statusMessage(), u"本地记录存储不可用，无法安全创建今日文件夹。"_s);
    // The missing store has to be noticed before the folder is created, or a folder without a
    // record would be left behind.
    EXPECT_FALSE(QFileInfo::exists(*controller->today().todayFolderPath()));
    EXPECT_TRUE(m_fileManager.calls().isEmpty());
}

TEST_F(TodayDownloadsTest, OpeningCreatesMarksRegistersListsAndShowsTodaysFolder)
{
    EXPECT_TRUE(openToday());
    const QString folder = todayFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QuorvelDirectoryOwnershipMarker::dateIdentifier(folder), todayIdentifier());
    const auto identity = FileSystemIdentity::identifier(folder, true, false);
    // The record ties together the day, the path relative to Downloads and the identity of the
    // folder on disk; later openings are checked against it.
    EXPECT_EQ(managedFolders(),
              (QList<ManagedDayFolder>{ManagedDayFolder(todayIdentifier(), relativeTodayFolder(), identity)}));
    EXPECT_EQ(state().statusMessage(), createdMessage);
    EXPECT_EQ(m_fileManager.calls(), (QList<test::FakeFileManager::Call>{{u"ShowFolders"_s, {fileUri(folder)}}}));
    EXPECT_TRUE(today().isTodayMonitorRunning()) << "the refresh armed the monitor on the new folder";

    // Again, on a display: nothing new is recorded, and a placement the desktop cannot make is no news.
    EXPECT_TRUE(openToday(u"DP-1"_s));
    EXPECT_EQ(managedFolders().size(), 1);
    EXPECT_EQ(state().statusMessage(), createdMessage);
    EXPECT_EQ(m_fileManager.calls().size(), 2);
}

TEST_F(TodayDownloadsTest, OpeningRepairsTheMarkerOfTheRecordedFolder)
{
    const QString folder = m_environment.tree().makeDirectory(u"Downloads/"_s + relativeTodayFolder());
    // The stored identity is that of the folder on disk, so the folder can be recognised as the
    // recorded one although its marker is missing.
    storeManagedFolder(ManagedDayFolder(todayIdentifier(), relativeTodayFolder(),
                                        FileSystemIdentity::identifier(folder, true, false)));
    ASSERT_FALSE(QuorvelDirectoryOwnershipMarker::dateIdentifier(folder).has_value());
    context().state.setStatusMessage(u"before"_s);

    EXPECT_TRUE(openToday());
    EXPECT_EQ(QuorvelDirectoryOwnershipMarker::dateIdentifier(folder), todayIdentifier());
    // The marker text also shows that repairing the marker is done without telling the user.
    EXPECT_EQ(state().statusMessage(), u"before"_s) << "an existing folder opened normally sets no message";
    EXPECT_EQ(m_fileManager.calls().size(), 1);
}

TEST_F(TodayDownloadsTest, AFolderOfAnotherDayIsRejectedAndKept)
{
    const QString folder = m_environment.tree().makeDirectory(u"Downloads/"_s + relativeTodayFolder());
    const QString file = m_environment.tree().writeFile(u"Downloads/"_s + relativeTodayFolder() + u"/keep.txt"_s);
    // The marker names a day other than today, which outweighs the folder standing at today's
    // path.
    ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(folder, u"2001-01-01"_s));

    EXPECT_FALSE(openToday());
    EXPECT_EQ(state().statusMessage(), u"无法打开今日文件夹：目标目录属于另一个日期，已拒绝移动。"_s);
    EXPECT_TRUE(QFileInfo::exists(file));
    // A refused folder must not be recorded, or the next opening would find it registered for
    // today.
    EXPECT_TRUE(managedFolders().isEmpty());
    EXPECT_TRUE(m_fileManager.calls().isEmpty());
}

TEST_F(TodayDownloadsTest, AFolderCreatedForARejectedOpenIsDiscarded)
{
    // Today is recorded elsewhere: the folder this call creates cannot be used and must not stay.
    const QString other = m_environment.tree().makeDirectory(u"Downloads/Elsewhere"_s);
    storeManagedFolder(
        ManagedDayFolder(todayIdentifier(), u"Elsewhere"_s, FileSystemIdentity::identifier(other, true, false)));

    // The existing record wins over the route: the folder made at today's path is removed again,
    // while the recorded one stays.
    EXPECT_FALSE(openToday());
    EXPECT_EQ(state().statusMessage(),
              u"无法打开今日文件夹：同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。"_s);
    EXPECT_FALSE(QFileInfo::exists(todayFolder()));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(m_fileManager.calls().isEmpty());
}

TEST_F(TodayDownloadsTest, OpeningAfterTheRecordedFolderWasRemovedMakesAndRecordsANewOne)
{
    EXPECT_TRUE(openToday());
    const QString folder = todayFolder();
    // Moved out of Downloads rather than deleted, so its inode cannot be handed on.
    ASSERT_TRUE(QDir().rename(folder, m_environment.tree().path(u"moved-away"_s)));

    EXPECT_TRUE(openToday());
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QuorvelDirectoryOwnershipMarker::dateIdentifier(folder), todayIdentifier());
    // One entry and not two: the day's record is replaced and carries the identity of the new
    // folder.
    EXPECT_EQ(managedFolders(),
              (QList<ManagedDayFolder>{ManagedDayFolder(todayIdentifier(), relativeTodayFolder(),
                                                        FileSystemIdentity::identifier(folder, true, false))}));
    EXPECT_EQ(m_fileManager.calls().size(), 2);
}

TEST_F(TodayDownloadsTest, ARecordThatCannotBeSavedPausesAndDiscardsTheNewFolder)
{
    // The store's folder turns into a file: the next atomic write cannot create its temporary file.
    ASSERT_TRUE(QDir(m_environment.tree().path(u"stores"_s)).removeRecursively());
    m_environment.tree().writeFile(u"stores"_s);

    EXPECT_FALSE(openToday());
    // Compares the beginning of the message, since an error detail follows the colon.
    EXPECT_TRUE(state().statusMessage().startsWith(u"无法保存受管理目录信息，自动整理已暂停："_s))
        << state().statusMessage().toStdString();
    EXPECT_TRUE(state().isPaused());
    // The pause is held as well as set: filing must not resume while folder records cannot be
    // saved.
    EXPECT_TRUE(m_controller->isResumeBlocked());
    // The folder had been created before the save failed, so it has to be taken back to keep disk
    // and records in step.
    EXPECT_FALSE(QFileInfo::exists(todayFolder()));
    EXPECT_TRUE(m_fileManager.calls().isEmpty());
}

TEST_F(TodayDownloadsTest, RevealSelectsOnlyTheSameFile)
{
    // Spaces, quotes and a dollar sign check that the name reaches the file manager as a properly
    // encoded URI.
    const QString path = m_environment.tree().writeFile(u"Downloads/"_s + relativeTodayFolder() + u"/a \"b\" $c.txt"_s);
    today().refreshTodayFilesNow();
    ASSERT_EQ(today().todayFiles().size(), 1);
    // A copy, because the refresh further down replaces the list this item comes from.
    const TodayFileItem item = today().todayFiles().constFirst();

    ASSERT_TRUE(runVoidTask(today().revealTodayFile(item)));
    EXPECT_EQ(m_fileManager.calls(), (QList<test::FakeFileManager::Call>{{u"ShowItems"_s, {fileUri(path)}}}));

    // Replaced by another file of the same name: not the listed item any more. The old file is kept
    // elsewhere so that its inode cannot be reused by the new one.
    ASSERT_TRUE(QFile::rename(path, m_environment.downloads() + u"/moved away.txt"_s));
    m_environment.tree().writeFile(u"Downloads/"_s + relativeTodayFolder() + u"/a \"b\" $c.txt"_s);
    // The path exists again, but the item still carries the identity of the old file, so the
    // reveal is refused and the call count stays at 1.
    ASSERT_TRUE(runVoidTask(today().revealTodayFile(item)));
    EXPECT_EQ(state().statusMessage(), u"该今日下载文件已移动、删除或被替换。"_s);
    EXPECT_EQ(m_fileManager.calls().size(), 1);
    EXPECT_FALSE(today().todayFiles().contains(item)) << "the list was refreshed";

    // A forged item outside the Downloads folder is never revealed either.
    const QString outside = m_environment.tree().writeFile(u"outside.txt"_s);
    // The identity is the file's real one, so the refusal has to come from its location outside
    // the Downloads folder.
    const TodayFileItem forged{outside, u"outside.txt"_s, QDateTime(),
                               *FileSystemIdentity::identifier(outside, false, false), false};
    ASSERT_TRUE(runVoidTask(today().revealTodayFile(forged)));
    EXPECT_EQ(m_fileManager.calls().size(), 1);
}

TEST_F(TodayDownloadsTest, TheCompanionReceivesExactlyTheLocatedFile)
{
    const test::TemporaryTree system;
    // Points the system-wide data directories at an empty tree, so an entry installed on the
    // machine cannot be found instead of the one written below.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.root()));
    const QString record = m_environment.tree().path(u"received"_s);
    // The entry launches a recorder that stores the arguments it receives in the file named first.
    // %F is the desktop entry field that is replaced by the file paths.
    const QString entry = m_environment.tree().writeFile(
        u"data/applications/com.stowly.app.desktop"_s,
        "[Desktop Entry]\nType=Application\nExec=\"" + QByteArray(QUORVEL_ARGUMENT_RECORDER) + "\" \"" +
            QFile::encodeName(record) + "\" %F\nX-StowlyExternalFileImportVersion=1\n");

    // A shell would expand $HOME and strip the quotes, so an unchanged name shows that the path
    // was passed on literally.
    const QString name = u"say \"hi\" to $HOME.txt"_s;
    const QString path = m_environment.tree().writeFile(u"Downloads/"_s + relativeTodayFolder() + u'/' + name);
    today().refreshTodayFilesNow();
    ASSERT_EQ(today().todayFiles().size(), 1);
    const TodayFileItem item = today().todayFiles().constFirst();

    EXPECT_FALSE(today().canAddTodayFileToStowly(item)) << "not known to be ready before a check";
    today().refreshStowlyIntegrationStatus();
    EXPECT_EQ(today().stowlyIntegrationAvailability(), StowlyIntegrationAvailability::ready(entry));
    EXPECT_TRUE(today().canAddTodayFileToStowly(item));

    // Created before the hand-off, so a signal emitted early is still counted.
    QSignalSpy finished(&today(), &TodayDownloads::stowlyHandOffFinished);
    today().addTodayFileToStowly(item);
    EXPECT_EQ(state().statusMessage(), u"正在将“"_s + name + u"”添加到Stowly…"_s);
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(state().statusMessage(), u"已将“"_s + name + u"”发送到Stowly。"_s);
    // The recorder is a process of its own and may write after the signal has been emitted, so its
    // output is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(record).size() > 0; }));
    QFile received(record);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    // One path followed by one zero byte: exactly one argument, neither split at the spaces nor
    // joined by others.
    EXPECT_EQ(received.readAll(), path.toUtf8() + '\0');

    // Gone a moment later: nothing is launched.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(today().canAddTodayFileToStowly(item));
    today().addTodayFileToStowly(item);
    EXPECT_EQ(state().statusMessage(), u"该今日下载文件已移动、删除或被替换，无法添加到Stowly。"_s);
    // This variant takes a path and a name instead of a listed item, and reports a missing file
    // with its own message.
    today().sendFileToStowly(path, name);
    EXPECT_EQ(state().statusMessage(), u"文件已不存在或当前路径不可用，无法添加到Stowly。"_s);

    ASSERT_TRUE(QFile::remove(entry));
    // No refresh is called after the entry is removed: sending looks for the companion again and
    // updates the stored availability. That check comes before the one for the file, which is
    // missing too.
    today().sendFileToStowly(path, name);
    EXPECT_EQ(state().statusMessage(), u"未检测到兼容的Stowly，请先安装或更新Stowly。"_s);
    EXPECT_EQ(today().stowlyIntegrationAvailability(), StowlyIntegrationAvailability::notInstalled());
    // Lets queued events run, so a late signal from a refused hand-off would still reach the spy.
    QTest::qWait(0);
    EXPECT_EQ(finished.size(), 1);
    // Still the path's bytes plus one zero byte, so the refused attempts added nothing to the
    // recorder's output.
    EXPECT_EQ(QFileInfo(record).size(), path.toUtf8().size() + 1);
    qunsetenv("XDG_DATA_DIRS");
}

} // namespace
} // namespace quorvel
