/*
 * Runs the controller's user-visible texts through one fixture, once for each LanguageCase row.
 * The fixture installs the row's translation, then builds a controller on a temporary home; filing
 * is driven by writing files, scanning, moving a fake uptime forward and scanning again. Two tests
 * compare the status line and the recorded notifications with the row, while the third calls the
 * text-building functions directly and starts no controller. The expected sentences are spelled
 * out in the rows, so a change of wording has to be made here too.
 */
#include "ControllerTestEnvironment.h"

#include "controller/BatchStatus.h"
#include "controller/CandidatePipeline.h"
#include "controller/CandidateWaitingReason.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerPreferences.h"
#include "controller/ControllerState.h"
#include "controller/ExistingFilesOrganizer.h"
#include "controller/LibraryQueries.h"
#include "platform/QuorvelTranslations.h"
#include "records/SqliteConnection.h"
#include "services/LoginItemService.h"
#include "support/TaskRunner.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runVoidTask;
using Language = QuorvelTranslations::Language;

// What a person reads after the same work, in one language.
struct LanguageCase
{
    // Ends up in the test's name through the generator at the bottom, so it must be unique among
    // the rows and hold only letters, digits or underscores.
    const char* name;
    Language language;
    QString filedThree;
    QString filedOne;
    QString notificationTitle;
    // Only the start of the message: the store's description of the cause follows it and is
    // checked separately.
    QString recordsUnsavedPrefix;
    QString twoFiledOneFailed;
    QString noneFiled;
    QString intoExistingFolders;
    QString checkingOne;
    QString checkingDeep;
    QString quietWaiting;
    // Whether the cause of a storage failure is expected in Chinese. It does not speak for every
    // text of the row: the written row has true here and an English quietWaiting.
    bool chinese;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes. It has to stay in the same namespace as LanguageCase.
void PrintTo(const LanguageCase& row, std::ostream* out)
{
    *out << row.name;
}

// The values are matched to the fields by position, and most are QStrings, so two swapped texts
// would still compile. Keep the order of the struct.
const LanguageCase writtenTexts{
    "written",
    Language::asWritten,
    QStringLiteral("已整理 3 个项目。"),
    QStringLiteral("已整理 1 个项目。"),
    QStringLiteral("Quorvel 整理完成"),
    QStringLiteral("无法保存整理记录，自动整理已暂停："),
    QStringLiteral("已整理 2 个项目，1 个失败。"),
    QStringLiteral("4 个项目整理失败，原项目已保留。"),
    QStringLiteral(" 2 个文件进入了已有日期目录；该目录不会自动迁移。"),
    QStringLiteral("正在确认 1 个项目是否已下载或解压完成…"),
    QStringLiteral("正在确认 5 个文件（含下一层文件夹）是否可安全整理…"),
    QStringLiteral("quiet for 1.5 of 2 s"),
    true,
};

LanguageCase chineseTexts()
{
    // Copying the written row also states an expectation: with Chinese chosen, every text but
    // quietWaiting stays exactly as written.
    LanguageCase row = writtenTexts;
    row.name = "chinese";
    row.language = Language::chinese;
    // The status command's words are written in English and have a Chinese translation.
    row.quietWaiting = QStringLiteral("已静止 1.5 秒（需 2 秒）");
    return row;
}

const LanguageCase englishTexts{
    "english",
    Language::english,
    QStringLiteral("Filed 3 items."),
    QStringLiteral("Filed 1 item."),
    QStringLiteral("Quorvel finished filing"),
    QStringLiteral("Cannot save the filing history; automatic filing is paused: "),
    QStringLiteral("Filed 2 items; 1 failed."),
    QStringLiteral("4 items could not be filed and were left in place."),
    QStringLiteral(" 2 files went into an existing day folder, which is not moved automatically."),
    QStringLiteral("Checking whether 1 item has finished downloading or extracting…"),
    QStringLiteral("Checking whether 5 files (including the next folder level) can be filed safely…"),
    QStringLiteral("quiet for 1.5 of 2 s"),
    false,
};

// A single Han character anywhere is enough, so a Chinese sentence that quotes an English error
// still counts as Chinese.
bool hasChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// A controller authorised on a temporary Downloads folder and running, with the language's
// translation installed before anything is built; the test sets its uptime and asks for every scan.
class ControllerLanguageTest : public ::testing::TestWithParam<LanguageCase>
{
protected:
    // ASSERT macros return only from the function they stand in, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void start()
    {
        // Both preferences are stored before the controller exists, so it finds them whenever it
        // first reads its settings.
        environment.settings().setValue(ControllerPreferences::onboardingCompletedKey, true);
        environment.settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
        controller = environment.makeController();
        // The lambda reads the member at each call, so a later change of uptime is seen at once.
        // It is set before the folder is authorised, ahead of the first scan a test asks for.
        controller->context().uptime = [this] { return uptime; };
        ASSERT_TRUE(environment.authorizeWithScansLeftToTheTest(*controller));
    }

    // Finds the new downloads, then files them once they have been quiet.
    bool fileNewDownloads()
    {
        CandidatePipeline& pipeline = controller->pipeline();
        if (!QTest::qWaitFor([&] { return !pipeline.isScanInProgress(); }) ||
            !runVoidTask(pipeline.scanAndProcessCandidates(/*discoverAutomaticFiles=*/true)))
            return false;
        // Lets the quiet time pass without real waiting: files first seen at 1000 s are looked at
        // again at 1003 s.
        uptime += 3s;
        return runVoidTask(pipeline.scanAndProcessCandidates(/*discoverAutomaticFiles=*/true));
    }

    void write(const QString& name) { environment.tree().writeFile(QStringLiteral("Downloads/") + name, "data"); }
    QString status() const { return controller->state().statusMessage(); }

    // Members are built in this order and destroyed in reverse, so the translation is in place
    // before the environment and the controller, and outlives both. The controller also has to go
    // before the environment, whose settings and choosers it was given as plain pointers.
    QuorvelTranslations translations{GetParam().language};
    ControllerTestEnvironment environment;
    std::unique_ptr<QuorvelController> controller;
    Uptime uptime = 1000s;
};

TEST_P(ControllerLanguageTest, BatchesAreReportedInTheStatusLineAndTheNotificationInTheDesktopLanguage)
{
    const LanguageCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());

    for (const QString& name : {QStringLiteral("a.pdf"), QStringLiteral("b.png"), QStringLiteral("c.zip")})
        write(name);
    ASSERT_TRUE(fileNewDownloads());
    EXPECT_EQ(status(), row.filedThree);

    // A second batch of one file asks for the singular. The status must count this batch alone, so
    // 1 and not 4.
    write(QStringLiteral("d.txt"));
    ASSERT_TRUE(fileNewDownloads());
    EXPECT_EQ(status(), row.filedOne);

    const auto& sent = environment.notifications->addedRequests;
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].content.title, row.notificationTitle);
    EXPECT_EQ(sent[0].content.body, row.filedThree);
    EXPECT_EQ(sent[1].content.title, row.notificationTitle);
    EXPECT_EQ(sent[1].content.body, row.filedOne);
}

TEST_P(ControllerLanguageTest, ABlockingFailureIsReportedWithItsCauseInTheDesktopLanguage)
{
    const LanguageCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    // A second connection to the file the controller's history store uses. It is opened after
    // start(), because the trigger needs the history_records table to exist. From then on each
    // insert into that table is aborted.
    auto connection = SqliteConnection::open(environment.tree().path(QStringLiteral("stores/history.sqlite")));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON history_records "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    write(QStringLiteral("a.pdf"));
    write(QStringLiteral("b.pdf"));
    // The scans still run to their end; the refused record shows in the controller's state, not in
    // this result.
    ASSERT_TRUE(fileNewDownloads());

    EXPECT_TRUE(controller->state().isPaused());
    ASSERT_TRUE(status().startsWith(row.recordsUnsavedPrefix)) << status().toStdString();
    // The store's own description of the cause follows, in the same language.
    const QString cause = status().mid(row.recordsUnsavedPrefix.size());
    ASSERT_FALSE(cause.isEmpty());
    EXPECT_EQ(hasChinese(cause), row.chinese) << status().toStdString();
    EXPECT_TRUE(environment.notifications->addedRequests.isEmpty());

    // Resuming is refused with the same words.
    const QString blocking = status();
    controller->setPaused(false);
    EXPECT_TRUE(controller->state().isPaused());
    EXPECT_EQ(status(), blocking);
}

TEST_P(ControllerLanguageTest, EveryCountedTextOfABatchTakesTheRightForm)
{
    const LanguageCase& row = GetParam();
    EXPECT_EQ(batchStatus(3, 0), row.filedThree);
    EXPECT_EQ(batchStatus(1, 0), row.filedOne);
    EXPECT_EQ(batchStatus(2, 1), row.twoFiledOneFailed);
    // With nothing filed the text is a sentence of its own, not "Filed 0 items; 4 failed."
    EXPECT_EQ(batchStatus(0, 4), row.noneFiled);
    EXPECT_EQ(existingFolderNote(2), row.intoExistingFolders);
    EXPECT_EQ(ExistingFilesOrganizer::confirmingMessage(ExistingFileOrganizationScope::topLevel, 1), row.checkingOne);
    EXPECT_EQ(ExistingFilesOrganizer::confirmingMessage(ExistingFileOrganizationScope::includingImmediateSubfolders, 5),
              row.checkingDeep);
    // 1500 ms has to appear as 1.5, and 2 s as 2 without a decimal.
    EXPECT_EQ(CandidateWaitingReason::quietFor(1500ms, 2s), row.quietWaiting);
}

INSTANTIATE_TEST_SUITE_P(Languages, ControllerLanguageTest,
                         ::testing::Values(writtenTexts, chineseTexts(), englishTexts),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

} // namespace
} // namespace quorvel
