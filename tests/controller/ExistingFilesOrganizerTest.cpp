/*
 * Exercises the filing of files that already lie in Downloads, with a real controller over real
 * files on disk. Each test arranges files, markers and folder records through OrganizerFixture,
 * authorises the folder, and then starts a real run with organizeExistingFiles or a dry run with
 * planExistingFiles. A real run only hands its items to the pipeline before it returns, so tests
 * that need the finished move poll the disk or the history afterwards. Dry runs are judged by the
 * moves they list and, in the strictest test, by comparing complete listings of the folder taken
 * before and after. Dates are steered through the fixture's clock, while a file's own day comes
 * from its real creation date.
 */
#include "ControllerTestEnvironment.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/ExistingFilesOrganizer.h"
#include "core/ArchiveDay.h"
#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "core/ManagedDayFolder.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"
#include "support/ForeignProcessLock.h"
#include "support/TaskRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <QCoroFuture>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runTask;
using test::runVoidTask;
using Scope = ExistingFileOrganizationScope;

// Expected status texts, compared in full. In the two confirming texts %1 is the number of items
// handed over, so a wrong count fails the comparison as surely as wrong wording.
const QString topLevelConfirming = QStringLiteral("正在确认 %1 个项目是否已下载或解压完成…");
const QString deepConfirming = QStringLiteral("正在确认 %1 个文件（含下一层文件夹）是否可安全整理…");
const QString topLevelNothing = QStringLiteral("没有需要整理的顶层文件或已识别的解压文件夹。");
const QString deepNothing = QStringLiteral("顶层和下一层文件夹中没有需要整理的文件。");

// A controller with an authorised Downloads folder, real stores and a settable clock.
class OrganizerFixture
{
public:
    // Passing false leaves the controller with an empty set of stores, which is how a test reaches
    // the branch where a run refuses for want of record storage.
    explicit OrganizerFixture(bool withStores = true)
    {
        // The whole set is moved into the controller below, so everything it needs must be filled
        // in before that point.
        QuorvelControllerDependencies dependencies;
        dependencies.preferences = &environment.settings();
        dependencies.stores = withStores ? environment.openStores() : QuorvelControllerStores{};
        dependencies.folderChooser = &environment.chooser;
        dependencies.notificationCenter = environment.notifications;
        // The autostart entry is placed under the test tree, so the login item service does not
        // work on the real one of whoever runs the tests.
        dependencies.loginItemService = std::make_unique<LoginItemService>(
            environment.tree().path(QStringLiteral("config/autostart/q.desktop")), QStringLiteral("/usr/bin/quorvel"));
        // Opening a folder does nothing here, so no file manager appears during a test.
        dependencies.openFolder = [](const QString&) {};
        // The clock reads the member at each call, so assigning fixture.now changes the date for a
        // controller that already exists. It captures this fixture's address, so the fixture must
        // stay where it was built.
        dependencies.clock = [this] { return now; };
        controller = std::make_unique<QuorvelController>(std::move(dependencies));
        // The file clock set back to 1970: files written by the test wait their whole quiet interval
        // from the run, however long the set-up took.
        controller->context().fileSystemNow = [] { return FileTimestamp{}; };
    }

    // Answers the folder chooser with the Downloads folder, waits for the choice, then waits for
    // the work that the choice sets off. Returns false when the task does not complete, when
    // access was not gained, or when the finishing signal fails to arrive within the default wait
    // of qWaitFor. Tests assert on the result, because a run started earlier could overlap that
    // work.
    bool authorize()
    {
        environment.chooser.answer = environment.downloads();
        // The spy has to exist before the choice is made, otherwise a signal sent early would go
        // uncounted and the wait below would time out.
        QSignalSpy folderWork(controller.get(), &QuorvelController::folderWorkFinished);
        if (!runVoidTask(controller->chooseDownloadsFolder()) || !controller->state().hasFolderAccess())
            return false;
        // The folder's own work goes on in a task of its own.
        return QTest::qWaitFor([&folderWork] { return folderWork.count() > 0; });
    }

    QString path(const QString& relative) const { return environment.downloads() + u'/' + relative; }
    // Takes a path relative to Downloads and returns the path of the written file, which tests
    // later use as a key to find the matching planned move.
    QString write(const QString& relative, const QByteArray& contents = QByteArrayLiteral("data"))
    {
        return environment.tree().writeFile(QStringLiteral("Downloads/") + relative, contents);
    }
    QString makeFolder(const QString& relative)
    {
        return environment.tree().makeDirectory(QStringLiteral("Downloads/") + relative);
    }
    const QString& status() const { return controller->state().statusMessage(); }

    // The sources a dry run over the scope lists, relative to the Downloads folder and sorted.
    QStringList plannedSources(Scope scope)
    {
        // Two layers are checked: the outer one says whether the task delivered a result at all,
        // the inner one whether the dry run produced a plan or an error text.
        const auto plan = runTask(controller->planExistingFiles(scope));
        // A failed dry run yields a visible entry instead of an empty list, since several tests
        // expect an empty list and would otherwise pass on a failure.
        if (!plan || !*plan)
            return {QStringLiteral("(no plan)")};
        QStringList sources;
        for (const PlannedMove& move : (*plan)->moves)
            sources.append(QDir(environment.downloads()).relativeFilePath(move.sourcePath));
        // Sorting makes the comparison independent of listing order. QString orders by character
        // code, so capitals come before small letters: "Plain/inner.txt" precedes "top.txt".
        sources.sort();
        return sources;
    }

    // Records the folder with the identity it has now (none when it does not exist).
    bool addManagedFolder(const QString& dateIdentifier, const QString& relativePath)
    {
        return saveManagedFolder(ManagedDayFolder(dateIdentifier, relativePath,
                                                  FileSystemIdentity::identifier(path(relativePath), true, false)));
    }
    // Stores a record exactly as given, for tests that set fields addManagedFolder leaves alone,
    // such as a pending migration.
    bool saveManagedFolder(const ManagedDayFolder& folder) { return test::saveManagedFolder(*controller, folder); }
    QList<OperationRecord> history() { return test::historyOf(*controller); }

    // The declaration order matters. Members are destroyed in reverse, so the controller goes
    // first, while the settings, the chooser and the clock value it refers to still exist.
    ControllerTestEnvironment environment;
    QDateTime now = QDateTime::currentDateTime();
    std::unique_ptr<QuorvelController> controller;
};

// Every entry below the root with its kind, size, modification time to the nanosecond, contents
// hash, link target and ownership markers: two equal listings mean nothing was touched.
QStringList fullListing(const QString& root)
{
    QStringList lines;
    // Hidden and System bring in dot files and dangling links as well. Links to folders are listed
    // but not followed, because FollowSymlinks is not set, so the listing stays inside the root.
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info(path);
        QString line = QDir(root).relativeFilePath(path);
        // Uses lstat so that a link is described by its own mode, size and time rather than those
        // of its target. The structure starts zeroed, so a failed call gives zeros instead of
        // random values.
        struct stat status
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &status);
        line += QStringLiteral(" mode=%1 size=%2 mtime=%3.%4")
                    .arg(status.st_mode)
                    .arg(status.st_size)
                    .arg(status.st_mtim.tv_sec)
                    .arg(status.st_mtim.tv_nsec);
        // Links must be tested first, because isFile and isDir look through a link at its target.
        if (info.isSymLink()) {
            line += QStringLiteral(" link=") + info.symLinkTarget();
        } else if (info.isFile()) {
            QFile file(path);
            // Reading the contents may update the access time, which is deliberately no part of
            // the line, so taking a listing does not alter the next one.
            if (file.open(QIODevice::ReadOnly))
                line +=
                    QStringLiteral(" sha=") +
                    QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        } else if (info.isDir()) {
            // An unmarked folder gets an empty date, so adding, removing or changing a marker
            // shows up as a different line.
            line +=
                QStringLiteral(" date=") + QuorvelDirectoryOwnershipMarker::dateIdentifier(path).value_or(QString());
            line += QStringLiteral(" container=") +
                    (QuorvelDirectoryOwnershipMarker::isManagedContainer(path) ? QStringLiteral("1") : QString());
        }
        lines.append(line);
    }
    // The iterator promises no order, so without sorting two listings of an untouched tree could
    // differ.
    lines.sort();
    return lines;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here is
// recorded but ends only this helper, not the calling test. ReadWrite opens the file without
// truncating it, and setFileTime needs an open file.
void setModificationTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The route depends on both dates. A day seen on the same day is one folder directly in Downloads,
// while the same day seen two years later lies in a chain of year, month and day folders.
QString dayChain(const ArchiveDay& day, const ArchiveDay& today)
{
    return ArchivePathRouter().route(day, today).relativePath();
}

// --- Real runs -----------------------------------------------------------------------------------

TEST(ExistingFilesOrganizerTest, ATopLevelRunFilesAnOldPhotoUnderItsOwnDay)
{
    OrganizerFixture fixture;
    const QString photo = fixture.write(QStringLiteral("holiday.jpg"), QByteArrayLiteral("jpeg"));
    // A plain folder beside the photo: the expected count of 1 below shows that neither the folder
    // nor its file is taken as an item.
    fixture.write(QStringLiteral("Album/inside.jpg"));
    ASSERT_TRUE(fixture.authorize());
    // The photo was taken (created) today; seen from two years on, its day is an old one.
    const ArchiveDay photoDay = ArchiveDay::fromDate(QDateTime::currentDateTime());
    // Moved forward only after authorising. The photo's day is taken from the real clock, matching
    // the creation date the file system gave it.
    fixture.now = QDateTime::currentDateTime().addYears(2);
    const ArchiveDay laterToday = ArchiveDay::fromDate(fixture.now);

    // The task ends once the photo is handed over, so the status still speaks of confirming and
    // the move itself has to be awaited further down.
    ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::topLevel)));
    EXPECT_EQ(fixture.status(), topLevelConfirming.arg(1));

    const QString filed = fixture.path(dayChain(photoDay, laterToday) + QStringLiteral("/holiday.jpg"));
    EXPECT_TRUE(filed.contains(QStringLiteral("Year ")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(filed); }, 15000)) << filed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(photo));
    // Nothing may be filed under the date of the run. This would fail if the day came from the
    // controller's clock instead of the photo's creation date.
    EXPECT_FALSE(QFileInfo::exists(fixture.path(dayChain(laterToday, laterToday))));
    // A top-level run leaves the contents of folders alone.
    EXPECT_TRUE(QFileInfo::exists(fixture.path(QStringLiteral("Album/inside.jpg"))));
}

// Both runs follow each other directly, while the files are still in their quiet interval. The
// second must recognise them as pending, or the same file would be handed over twice.
TEST(ExistingFilesOrganizerTest, ASecondRunRightAfterTheFirstCountsNothingAgain)
{
    struct Row
    {
        Scope scope;
        QString confirming;
        QString nothing;
        int count;
    };
    // The top-level run counts a.txt and b.pdf, giving 2. The deep run also enters Notes and finds
    // c.txt, giving 3.
    const Row rows[] = {{Scope::topLevel, topLevelConfirming, topLevelNothing, 2},
                        {Scope::includingImmediateSubfolders, deepConfirming, deepNothing, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.scope));
        OrganizerFixture fixture;
        fixture.write(QStringLiteral("a.txt"));
        fixture.write(QStringLiteral("b.pdf"));
        fixture.write(QStringLiteral("Notes/c.txt"));
        ASSERT_TRUE(fixture.authorize());

        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(row.scope)));
        EXPECT_EQ(fixture.status(), row.confirming.arg(row.count));
        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(row.scope)));
        EXPECT_EQ(fixture.status(), row.nothing);
        // What a run handed over is pending, and a dry run passes over it like a real run does.
        EXPECT_TRUE(fixture.controller->pipeline().isPending(
            FileSystemIdentity::identifier(fixture.path(QStringLiteral("a.txt")), false, false).value_or(QString())));
        EXPECT_EQ(fixture.plannedSources(row.scope), QStringList());
    }
}

// Each case builds its own fixture, so a status left by one cannot satisfy the next.
TEST(ExistingFilesOrganizerTest, RunsThatCannotStartOrFindNothingSayWhy)
{
    {
        SCOPED_TRACE("record stores missing");
        OrganizerFixture fixture(/*withStores=*/false);
        // Authorising succeeds even without stores, so the message below can come only from the
        // missing storage and not from missing access.
        ASSERT_TRUE(fixture.authorize());
        fixture.write(QStringLiteral("a.txt"));
        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::topLevel)));
        EXPECT_EQ(fixture.status(), QStringLiteral("本地记录存储不可用，未移动任何文件。"));
        EXPECT_TRUE(QFileInfo::exists(fixture.path(QStringLiteral("a.txt"))));
    }
    {
        SCOPED_TRACE("no folder access");
        OrganizerFixture fixture;
        fixture.write(QStringLiteral("a.txt"));
        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::includingImmediateSubfolders)));
        EXPECT_EQ(fixture.status(), QStringLiteral("请先授权“下载”文件夹。"));
        // The same refusal reaches the caller differently: a real run puts it in the status
        // message, a dry run returns it as the error of its result.
        const auto plan = runTask(fixture.controller->planExistingFiles(Scope::topLevel));
        ASSERT_TRUE(plan);
        EXPECT_EQ(*plan, std::unexpected(QStringLiteral("请先授权“下载”文件夹。")));
    }
    for (const auto& [scope, text] :
         {std::pair{Scope::topLevel, topLevelNothing}, std::pair{Scope::includingImmediateSubfolders, deepNothing}}) {
        SCOPED_TRACE("nothing to do");
        OrganizerFixture fixture;
        // Three things to be passed over: a dot file, an unfinished download known by its suffix,
        // and a folder with nothing in it.
        fixture.write(QStringLiteral(".hidden"));
        fixture.write(QStringLiteral("movie.mkv.part"));
        fixture.makeFolder(QStringLiteral("Empty"));
        ASSERT_TRUE(fixture.authorize());
        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(scope)));
        EXPECT_EQ(fixture.status(), text);
    }
    {
        SCOPED_TRACE("the folder cannot be listed");
        OrganizerFixture fixture;
        ASSERT_TRUE(fixture.authorize());
        // The folder vanishes after access was granted, so the run starts normally and discovers
        // the problem only when it lists the folder. It then also has to withdraw the access
        // state.
        ASSERT_TRUE(QDir(fixture.environment.downloads()).removeRecursively());
        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::topLevel)));
        EXPECT_TRUE(fixture.status().startsWith(QStringLiteral("无法读取“下载”文件夹，请重新授权：")))
            << fixture.status().toStdString();
        // The part after the colon carries a reason that may vary between systems, so the test
        // requires only that some text follows.
        EXPECT_GT(fixture.status().size(), QStringLiteral("无法读取“下载”文件夹，请重新授权：").size());
        EXPECT_FALSE(fixture.controller->state().hasFolderAccess());
    }
}

// --- Which items a run considers -------------------------------------------------------------------

TEST(ExistingFilesOrganizerTest, TheDeepRunEntersOnlyOrdinaryFoldersAndOnlyOneLevel)
{
    // Each file below stands for one rule of the listing. Only three of them may come out of the
    // deep run, so a rule that stops working shows as an extra or missing path.
    OrganizerFixture fixture;
    fixture.write(QStringLiteral("top.txt"));
    fixture.write(QStringLiteral("Plain/inner.txt"));
    fixture.write(QStringLiteral("Plain/.dotted.txt"));
    fixture.write(QStringLiteral("Plain/movie.mkv.crdownload"));
    fixture.write(QStringLiteral("Plain/Sub/deeper.txt"));
    fixture.write(QStringLiteral(".Hidden/secret.txt"));
    fixture.write(QStringLiteral("Day 2026-12-10/recent.txt")); // protected through the metadata
    fixture.write(QStringLiteral("Year 2020/loose.txt"));       // protected: holds a managed day
    fixture.write(QStringLiteral("Year 2020/Month 2020-05/Day 2020-05-03/old.txt"));
    fixture.write(QStringLiteral("Marked/dated.txt"));            // carries a date marker
    fixture.write(QStringLiteral("Container/held.txt"));          // carries a container marker
    fixture.write(QStringLiteral("Day 2025-01-01/unmarked.txt")); // looks like ours but is not
    // The linked folder lies outside Downloads. Entering it through the link would move files the
    // user never placed there.
    const QString elsewhere = fixture.environment.tree().writeFile(QStringLiteral("Elsewhere/linked.txt"));
    fixture.environment.tree().makeSymbolicLink(QStringLiteral("Downloads/Link"), QFileInfo(elsewhere).path());
    // Markers are attached to existing folders, so this has to follow the writes that create
    // Marked and Container.
    ASSERT_TRUE(
        QuorvelDirectoryOwnershipMarker::mark(fixture.path(QStringLiteral("Marked")), QStringLiteral("2026-12-01")));
    ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::markContainer(fixture.path(QStringLiteral("Container"))));
    ASSERT_TRUE(fixture.authorize());
    ASSERT_TRUE(fixture.addManagedFolder(QStringLiteral("2026-12-10"), QStringLiteral("Day 2026-12-10")));
    ASSERT_TRUE(fixture.addManagedFolder(QStringLiteral("2020-05-03"),
                                         QStringLiteral("Year 2020/Month 2020-05/Day 2020-05-03")));

    EXPECT_EQ(fixture.plannedSources(Scope::topLevel), QStringList{QStringLiteral("top.txt")});
    // "Day 2025-01-01" is entered because it has neither a marker nor a record. A name of the
    // right shape alone gives a folder no protection.
    const QStringList deep{QStringLiteral("Day 2025-01-01/unmarked.txt"), QStringLiteral("Plain/inner.txt"),
                           QStringLiteral("top.txt")};
    EXPECT_EQ(fixture.plannedSources(Scope::includingImmediateSubfolders), deep);

    // The real run hands over exactly those items.
    ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::includingImmediateSubfolders)));
    EXPECT_EQ(fixture.status(), deepConfirming.arg(deep.size()));
}

// The setting governs whether a folder may be moved as one item. It does not stop the deep run
// from going inside and taking the files one by one, so the two scopes give different answers
// here.
TEST(ExistingFilesOrganizerTest, WithExtractedFoldersOffFoldersAreNeverCandidatesButAreEntered)
{
    OrganizerFixture fixture;
    fixture.controller->setOrganizeExtractedFoldersEnabled(false);
    fixture.write(QStringLiteral("Photos/one.jpg"));
    fixture.write(QStringLiteral("Photos/two.jpg"));
    ASSERT_TRUE(fixture.authorize());

    EXPECT_EQ(fixture.plannedSources(Scope::topLevel), QStringList());
    ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::topLevel)));
    EXPECT_EQ(fixture.status(), topLevelNothing);
    EXPECT_EQ(fixture.plannedSources(Scope::includingImmediateSubfolders),
              (QStringList{QStringLiteral("Photos/one.jpg"), QStringLiteral("Photos/two.jpg")}));
}

// --- Dry runs ------------------------------------------------------------------------------------

TEST(ExistingFilesOrganizerTest, ADryRunNamesCollisionsAndNewFoldersAndChangesNothing)
{
    // The day folder already holds an a.txt and two more of that name are to be filed there. Since
    // a dry run creates nothing, it must remember the names it has promised to earlier moves, or
    // both would be given "a (1).txt".
    OrganizerFixture fixture;
    const ArchiveDay today = ArchiveDay::fromDate(QDateTime::currentDateTime());
    const QString dayFolder = fixture.makeFolder(ArchivePathRouter::dayFolderName(today));
    ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(dayFolder, today.encoded()));
    fixture.write(ArchivePathRouter::dayFolderName(today) + QStringLiteral("/a.txt"), "earlier");
    const QString topA = fixture.write(QStringLiteral("a.txt"), "top");
    const QString innerA = fixture.write(QStringLiteral("Inbox/a.txt"), "inner");
    const QString b = fixture.write(QStringLiteral("b.txt"), "b");
    // Old enough to count as quiet; the day still comes from the creation date, today.
    for (const QString& file : {topA, innerA, b})
        setModificationTime(file, QDateTime::currentDateTime().addSecs(-3600));
    ASSERT_TRUE(fixture.authorize());
    ASSERT_TRUE(fixture.addManagedFolder(today.encoded(), ArchivePathRouter::dayFolderName(today)));

    // Taken after the whole set-up, so any difference found later can only stem from the dry runs.
    const QStringList before = fullListing(fixture.environment.downloads());
    const auto plan = runTask(fixture.controller->planExistingFiles(Scope::includingImmediateSubfolders));
    ASSERT_TRUE(plan && *plan);
    EXPECT_EQ(fullListing(fixture.environment.downloads()), before);

    QHash<QString, PlannedMove> bySource;
    for (const PlannedMove& move : (*plan)->moves)
        bySource.insert(move.sourcePath, move);
    // The hash holds one entry per source, so a size of 3 also shows that all the expected files
    // are present before value() is used, which would return an empty move for a missing key.
    ASSERT_EQ(bySource.size(), 3);
    // The top-level listing comes first, so the top-level a.txt takes "a (1).txt".
    EXPECT_EQ(bySource.value(topA).destinationPath, dayFolder + QStringLiteral("/a (1).txt"));
    EXPECT_EQ(bySource.value(innerA).destinationPath, dayFolder + QStringLiteral("/a (2).txt"));
    EXPECT_EQ(bySource.value(b).destinationPath, dayFolder + QStringLiteral("/b.txt"));
    for (const PlannedMove& move : (*plan)->moves) {
        SCOPED_TRACE(move.sourcePath.toStdString());
        EXPECT_EQ(move.foldersToCreate, QStringList());
        EXPECT_EQ(move.waitingReason, std::nullopt);
        EXPECT_EQ(move.failure, std::nullopt);
    }
    EXPECT_TRUE((*plan)->text().contains(topA + QStringLiteral(" → ") + dayFolder + QStringLiteral("/a (1).txt")));

    // Seen from two years on, the day needs its year and month folders, none of which exists. By then
    // a migration pass would have moved the recorded folder; a record still at the old place refuses.
    fixture.now = QDateTime::currentDateTime().addYears(2);
    const auto refused = runTask(fixture.controller->planExistingFiles(Scope::topLevel));
    ASSERT_TRUE(refused && *refused);
    for (const PlannedMove& move : (*refused)->moves)
        EXPECT_EQ(move.failure, QStringLiteral("同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。"));
    // The identifier is copied into the lambda, which therefore does not depend on the local
    // variable. Waiting for the result ensures that the next dry run no longer sees the record.
    auto forgetting = fixture.controller->context().metadataStore->write(
        [id = today.encoded()](LocalMetadataStore& store) { return store.removeManagedFolder(id).has_value(); });
    forgetting.waitForFinished();
    ASSERT_TRUE(forgetting.result());
    const auto later = runTask(fixture.controller->planExistingFiles(Scope::topLevel));
    ASSERT_TRUE(later && *later);
    // Compared with the first listing again, which covers the two later dry runs as well.
    EXPECT_EQ(fullListing(fixture.environment.downloads()), before);
    const QStringList chain = ArchivePathRouter().route(today, ArchiveDay::fromDate(fixture.now)).pathComponents;
    ASSERT_EQ(chain.size(), 3);
    const QString year = fixture.path(chain.at(0));
    const QString month = year + u'/' + chain.at(1);
    const QString day = month + u'/' + chain.at(2);
    for (const PlannedMove& move : (*later)->moves) {
        SCOPED_TRACE(move.sourcePath.toStdString());
        // Folders are listed from the outermost inwards, the order in which they must be created.
        // Both moves name all three, because planning the first does not bring them into being for
        // the second.
        EXPECT_EQ(move.foldersToCreate, (QStringList{year, month, day}));
    }
    ASSERT_EQ((*later)->moves.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(year));
}

// Whatever state today's folder is in, a dry run promises exactly what the run then does: the same
// move, or the same refusal.
TEST(ExistingFilesOrganizerTest, ADryRunAndTheRunAgreeOnTheDayFolder)
{
    // The refusal is used by rows of the table below and must match both the dry run's failure and
    // the error stored by the real run, letter for letter.
    const QString conflict = QStringLiteral("同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。");
    enum class Arrange { removed, removedWithIntent, replacedByLink, replacedUnmarked, markedForAnotherDay, foreign };
    const struct
    {
        const char* name;
        Arrange arrange;
        // One value drives every expectation: when present, there is no destination, the history
        // entry is a failure and the file stays put. When absent, the file ends in today's folder.
        std::optional<QString> refusal; // absent: filed into today's folder
        bool createsFolder;
    } rows[] = {
        {"removed after a filing", Arrange::removed, std::nullopt, true},
        {"removed, migration intent saved", Arrange::removedWithIntent, conflict, false},
        {"replaced by a link", Arrange::replacedByLink, QStringLiteral("目标路径无效。"), false},
        {"replaced by an unmarked folder", Arrange::replacedUnmarked, std::nullopt, false},
        {"replaced by a folder of another day", Arrange::markedForAnotherDay,
         QStringLiteral("目标目录属于另一个日期，已拒绝移动。"), false},
        {"the user's unrecorded folder of that name", Arrange::foreign, std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OrganizerFixture fixture;
        const ArchiveDay today = ArchiveDay::fromDate(QDateTime::currentDateTime());
        const QString name = ArchivePathRouter::dayFolderName(today);
        const QString dayFolder = fixture.path(name);
        const QString file = fixture.write(QStringLiteral("report.txt"));
        setModificationTime(file, QDateTime::currentDateTime().addSecs(-3600));
        ASSERT_TRUE(fixture.authorize());

        // All cases but the foreign one begin with a folder that was marked and recorded, then
        // taken away. The foreign folder has no record and no marker.
        if (row.arrange != Arrange::foreign) {
            ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(fixture.makeFolder(name), today.encoded()));
            // The identity is read while the folder still exists, so a replacement later found at
            // the same path is recognisably a different folder.
            ManagedDayFolder record(today.encoded(), name, FileSystemIdentity::identifier(dayFolder, true, false));
            if (row.arrange == Arrange::removedWithIntent) {
                // An unfinished migration to another place is what separates this case from a
                // plain removal. The plain one recreates the folder, this one must refuse.
                record.pendingRelativePath = QStringLiteral("Month 2000-01/Day 2000-01-01");
                record.pendingDestinationExpectedAbsent = true;
            }
            ASSERT_TRUE(fixture.saveManagedFolder(record));
            // Moved out of Downloads rather than deleted, so its inode cannot be handed on.
            ASSERT_TRUE(QDir().rename(dayFolder, fixture.environment.tree().path(QStringLiteral("moved-away"))));
        }
        if (row.arrange == Arrange::replacedByLink)
            fixture.environment.tree().makeSymbolicLink(
                QStringLiteral("Downloads/") + name,
                fixture.environment.tree().makeDirectory(QStringLiteral("Elsewhere")));
        if (row.arrange == Arrange::replacedUnmarked || row.arrange == Arrange::foreign)
            fixture.makeFolder(name);
        if (row.arrange == Arrange::markedForAnotherDay) {
            ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(fixture.makeFolder(name), QStringLiteral("2000-01-01")));
        }

        // The dry run has to come first, since a successful real run takes the file away and would
        // leave nothing to plan.
        const auto plan = runTask(fixture.controller->planExistingFiles(Scope::topLevel));
        ASSERT_TRUE(plan && *plan);
        ASSERT_EQ((*plan)->moves.size(), 1);
        const PlannedMove& move = (*plan)->moves.constFirst();
        EXPECT_EQ(move.failure, row.refusal);
        EXPECT_EQ(move.destinationPath,
                  row.refusal ? std::nullopt : std::optional(dayFolder + QStringLiteral("/report.txt")));
        // Only the plainly removed folder needs creating. In the other accepted cases a folder of
        // that name is already there and is used as it is.
        EXPECT_EQ(move.foldersToCreate, row.createsFolder ? QStringList{dayFolder} : QStringList{});

        ASSERT_TRUE(runVoidTask(fixture.controller->organizeExistingFiles(Scope::topLevel)));
        // Refusals are written to the history as well as successes, so the first entry marks the
        // end of the run in either case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.history().isEmpty(); }, 15000));
        const OperationRecord record = fixture.history().constFirst();
        EXPECT_EQ(record.succeeded, !row.refusal);
        EXPECT_EQ(record.errorMessage, row.refusal);
        EXPECT_EQ(QFileInfo::exists(file), row.refusal.has_value());
        if (!row.refusal) {
            EXPECT_EQ(record.destinationPath, dayFolder + QStringLiteral("/report.txt"));
            EXPECT_TRUE(QFileInfo::exists(dayFolder + QStringLiteral("/report.txt")));
        }
    }
}

// Files that would have to wait still belong in the plan, each with its destination and the reason
// for waiting, so the user sees where they will go.
TEST(ExistingFilesOrganizerTest, ADryRunListsFilesThatWouldWait)
{
    OrganizerFixture fixture;
    const QString fresh = fixture.write(QStringLiteral("fresh.txt"));
    const QString locked = fixture.write(QStringLiteral("locked.txt"));
    const QString open = fixture.write(QStringLiteral("open.txt"));
    const QString quiet = fixture.write(QStringLiteral("quiet.txt"));
    // Three files are dated a minute back so that age alone does not hold them up. The fresh one
    // keeps its new time and has to be reported as changing.
    for (const QString& file : {locked, open, quiet})
        setModificationTime(file, QDateTime::currentDateTime().addSecs(-60));
    // Both helpers stay alive until the end of the test, so the lock and the open handle are in
    // place throughout the dry run. They act from another process because the reasons expected
    // below speak of one.
    const test::ForeignProcessLock holder(locked, test::ForeignProcessLock::Mode::exclusive);
    const test::ForeignProcessLock reader(open, test::ForeignProcessLock::Mode::openOnly);
    ASSERT_TRUE(holder.isHeld() && reader.isHeld());
    ASSERT_TRUE(fixture.authorize());

    const auto plan = runTask(fixture.controller->planExistingFiles(Scope::topLevel));
    ASSERT_TRUE(plan && *plan);
    QHash<QString, std::optional<QString>> reasons;
    for (const PlannedMove& move : (*plan)->moves) {
        reasons.insert(move.sourcePath, move.waitingReason);
        EXPECT_TRUE(move.destinationPath);
    }
    EXPECT_EQ(reasons.value(fresh), QStringLiteral("still changing"));
    EXPECT_EQ(reasons.value(locked), QStringLiteral("locked by another process"));
    EXPECT_EQ(reasons.value(quiet), std::nullopt);
    // For a missing key value() returns an empty optional, the same as for a file free to move.
    // The count of 4 proves that the quiet file was really listed.
    EXPECT_EQ(reasons.size(), 4);
    // Leases may be refused in a container; where they are granted an open file waits.
    const auto openReason = reasons.value(open);
    EXPECT_TRUE(!openReason || *openReason == QStringLiteral("open by another process"));
}

} // namespace
} // namespace quorvel
