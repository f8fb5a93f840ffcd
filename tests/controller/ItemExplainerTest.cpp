/*
 * Checks the verdict and the reason that explainItem() gives for a path in the Downloads folder,
 * from hidden files to items already filed. Each test builds its own environment and controller,
 * chooses the folder through a fake chooser and then changes files, settings or history between
 * explanations. What matters is the order of these steps: a file that exists when the folder is
 * chosen belongs to the baseline, while one written afterwards is a new download. Reasons are
 * matched by a telling part, not by their full wording.
 */
#include "ControllerTestEnvironment.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "core/ArchiveDay.h"
#include "core/ArchivePathRouter.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "records/HistoryStore.h"
#include "records/OperationRecord.h"
#include "support/TaskRunner.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runTask;
using test::runVoidTask;
using Verdict = ItemExplanation::Verdict;

struct Row
{
    QString relative; // below the Downloads folder
    Verdict verdict;
    QString reasonPart; // the rule the reason must name
};

// Explains each path and compares verdict, reason and the text form, which must begin with the
// full path and a colon. Verdicts are compared by name so that a failure prints words. A failed
// ASSERT leaves only this helper: the remaining rows are skipped, but the calling test goes on.
void expectRows(QuorvelController& controller, const QString& downloads, std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.relative.toStdString());
        const auto explanation = runTask(controller.explainItem(downloads + u'/' + row.relative));
        ASSERT_TRUE(explanation);
        EXPECT_EQ(ItemExplanation::verdictName(explanation->verdict), ItemExplanation::verdictName(row.verdict));
        EXPECT_TRUE(explanation->reason.contains(row.reasonPart)) << explanation->reason.toStdString();
        EXPECT_TRUE(explanation->text().startsWith(downloads + u'/' + row.relative + QStringLiteral(": ")));
    }
}

TEST(ItemExplainerTest, EachItemGetsTheRuleThatDecidesIt)
{
    ControllerTestEnvironment environment;
    test::TemporaryTree& tree = environment.tree();
    tree.writeFile(QStringLiteral("Downloads/.secret"));
    tree.writeFile(QStringLiteral("Downloads/movie.mkv.part"));
    tree.writeFile(QStringLiteral("Downloads/old.txt"));
    tree.writeFile(QStringLiteral("Downloads/Plain/inner.txt"));
    tree.makeSymbolicLink(QStringLiteral("Downloads/link.txt"), tree.path(QStringLiteral("Downloads/old.txt")));
    // A named pipe is neither a regular file, a folder nor a link, so it reaches the rule for
    // other kinds of entries.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("Downloads/pipe"))).constData(), 0600), 0);
    const QString day = tree.makeDirectory(QStringLiteral("Downloads/Day 2026-12-10"));
    // The marker, not the folder's name, carries the date. A year folder has no single day and so
    // gets the container marker instead.
    ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(day, QStringLiteral("2026-12-10")));
    const QString year = tree.makeDirectory(QStringLiteral("Downloads/Year 2020"));
    ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::markContainer(year));
    const auto controller = environment.makeController();

    expectRows(*controller, environment.downloads(),
               {{QStringLiteral("old.txt"), Verdict::noFolder, QStringLiteral("no Downloads folder")}});

    environment.chooser.answer = environment.downloads();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    // Written after the folder was chosen, so it is not in the baseline. Creating it earlier would
    // give it the same verdict as old.txt.
    tree.writeFile(QStringLiteral("Downloads/new.txt"));
    const QString today = ArchivePathRouter::dayFolderName(ArchiveDay::fromDate(QDateTime::currentDateTime()));

    // Several rules could apply to one item, and the rows fix which one is named. The hidden file,
    // the partial download, the link and the pipe were there before the choice, like old.txt, yet
    // their own rule is given instead of the baseline. The link is judged as a link although it
    // points to a regular file.
    expectRows(*controller, environment.downloads(),
               {
                   {QStringLiteral(".secret"), Verdict::notEligible, QStringLiteral("hidden")},
                   {QStringLiteral("movie.mkv.part"), Verdict::notEligible, QStringLiteral("\".part\"")},
                   {QStringLiteral("link.txt"), Verdict::notEligible, QStringLiteral("symbolic link")},
                   {QStringLiteral("pipe"), Verdict::notEligible, QStringLiteral("not a regular file")},
                   {QStringLiteral("old.txt"), Verdict::baseline, QStringLiteral("baseline")},
                   {QStringLiteral("new.txt"), Verdict::willBeFiled, today},
                   {QStringLiteral("Plain"), Verdict::ordinaryFolder, QStringLiteral("ordinary folder")},
                   {QStringLiteral("Plain/inner.txt"), Verdict::notAtTopLevel, QStringLiteral("not directly inside")},
                   {QStringLiteral("Day 2026-12-10"), Verdict::ownFolder, QStringLiteral("2026-12-10")},
                   {QStringLiteral("Year 2020"), Verdict::ownFolder, QStringLiteral("month or year folder")},
                   {QStringLiteral("gone.txt"), Verdict::missing, QStringLiteral("nothing is there")},
               });

    controller->setPaused(true);
    expectRows(*controller, environment.downloads(),
               {{QStringLiteral("new.txt"), Verdict::paused, QStringLiteral("paused")}});
    controller->setPaused(false);
    controller->setDelayedOrganizationEnabled(true);
    controller->setOrganizeExtractedFoldersEnabled(false);
    // Plain changes from "ordinary folder" to "handling is off", so the switch is looked at before
    // the kind of folder.
    expectRows(
        *controller, environment.downloads(),
        {{QStringLiteral("new.txt"), Verdict::noDayYet, QStringLiteral("delayed mode")},
         // The baseline does not hold back anything in delayed mode: its day does.
         {QStringLiteral("old.txt"), Verdict::noDayYet, QStringLiteral("delayed mode")},
         {QStringLiteral("Plain"), Verdict::extractedFoldersOff, QStringLiteral("extracted-folder handling is off")}});
}

// The explanation applies the run's own checks of the day folder: a refusal is named, not hidden
// behind "will be filed".
TEST(ItemExplainerTest, ADayFolderTheRunWouldRefuseIsNamed)
{
    ControllerTestEnvironment environment;
    test::TemporaryTree& tree = environment.tree();
    const auto controller = environment.makeController();
    environment.chooser.answer = environment.downloads();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    // Paused, so the new file stays unfiled and unpending while it is explained.
    controller->setPaused(true);
    tree.writeFile(QStringLiteral("Downloads/new.txt"));
    const QString today = ArchivePathRouter::dayFolderName(ArchiveDay::fromDate(QDateTime::currentDateTime()));
    const QString todayPath = QStringLiteral("Downloads/") + today;

    // Even while paused, the reason names the day folder the file would go to.
    expectRows(*controller, environment.downloads(), {{QStringLiteral("new.txt"), Verdict::paused, today}});
    // The day folder's path now leads out of Downloads through a link. The controller is still
    // paused, so this also shows that a refused target is reported ahead of the pause.
    tree.makeSymbolicLink(todayPath, tree.makeDirectory(QStringLiteral("Elsewhere")));
    expectRows(*controller, environment.downloads(),
               {{QStringLiteral("new.txt"), Verdict::targetRefused, QStringLiteral("目标路径无效。")}});
    // Removes the link itself and not the folder it points to; the path must be free before a real
    // folder can take it.
    ASSERT_TRUE(QFile::remove(tree.path(todayPath)));
    // A real folder with today's name but a marker for another date is refused too; the expected
    // text means "another date".
    ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(tree.makeDirectory(todayPath), QStringLiteral("2000-01-01")));
    expectRows(*controller, environment.downloads(),
               {{QStringLiteral("new.txt"), Verdict::targetRefused, QStringLiteral("另一个日期")}});
}

TEST(ItemExplainerTest, AnItemThatIsGoneIsTracedToWhereItWasFiled)
{
    ControllerTestEnvironment environment;
    const auto controller = environment.makeController();
    environment.chooser.answer = environment.downloads();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    const QString source = environment.downloads() + QStringLiteral("/report.pdf");
    const QString destination = environment.downloads() + QStringLiteral("/Day 2026-12-01/report.pdf");
    // Neither the source nor the destination is created on disk, so the destination reported below
    // can come only from this history record.
    const OperationRecord record(QUuid::createUuid(), QStringLiteral("report.pdf"), source, destination,
                                 QDateTime::currentDateTimeUtc(), true, std::nullopt, std::nullopt,
                                 HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
    auto inserting = controller->context().historyStore->write(
        [record](HistoryStore& store) { return store.insert(record, false).has_value(); });
    inserting.waitForFinished();
    ASSERT_TRUE(inserting.result());

    const QString today = ArchivePathRouter::dayFolderName(ArchiveDay::fromDate(QDateTime::currentDateTime()));
    // This file has no history record. It can be traced only by looking for the same name in
    // today's folder.
    environment.tree().writeFile(QStringLiteral("Downloads/") + today + QStringLiteral("/setup.exe"));

    const auto filed = runTask(controller->explainItem(source));
    ASSERT_TRUE(filed);
    EXPECT_EQ(filed->verdict, Verdict::missing);
    EXPECT_EQ(filed->filedTo, destination);
    const auto inToday = runTask(controller->explainItem(environment.downloads() + QStringLiteral("/setup.exe")));
    ASSERT_TRUE(inToday);
    EXPECT_EQ(inToday->verdict, Verdict::missing);
    EXPECT_EQ(inToday->filedTo, environment.downloads() + u'/' + today + QStringLiteral("/setup.exe"));
    EXPECT_EQ(inToday->toJson().value(QStringLiteral("filedTo")).toString(), *inToday->filedTo);
}

TEST(ItemExplainerTest, AnItemHandedToTheFilingPipelineShowsWhatItWaitsFor)
{
    ControllerTestEnvironment environment;
    environment.tree().writeFile(QStringLiteral("Downloads/old.txt"));
    const auto controller = environment.makeController();
    environment.chooser.answer = environment.downloads();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    // When this task finishes, old.txt has been handed over but not yet moved, and the pending
    // verdict below relies on that.
    ASSERT_TRUE(runVoidTask(controller->organizeExistingFiles(ExistingFileOrganizationScope::topLevel)));

    const auto explanation = runTask(controller->explainItem(environment.downloads() + QStringLiteral("/old.txt")));
    ASSERT_TRUE(explanation);
    EXPECT_EQ(explanation->verdict, Verdict::pending);
    EXPECT_TRUE(explanation->reason.startsWith(QStringLiteral("pending: ")));
    // Asks for some text after the prefix without fixing what the pipeline says it is waiting for.
    EXPECT_GT(explanation->reason.size(), QStringLiteral("pending: ").size());
}

} // namespace
} // namespace quorvel
