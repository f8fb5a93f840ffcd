/*
 * Drives the controller through its public calls and checks the published state, the stored
 * preferences and the files left behind. Most tests create an environment, let it make a
 * controller, run a coroutine to its end with runVoidTask and then read the state. A restart is
 * played by a second controller on the same environment, whose settings and folders outlive the
 * first. Work that goes on after a task has returned is awaited through a signal spy or a polled
 * condition. The environment is declared before the controller, so that it is destroyed after it.
 */
#include "ControllerTestEnvironment.h"

#include "controller/CandidatePipeline.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerPreferences.h"
#include "controller/ControllerState.h"
#include "controller/DownloadsIndexReconciler.h"
#include "controller/FolderAuthorization.h"
#include "controller/LibraryQueries.h"
#include "core/FileSystemIdentity.h"
#include "platform/RealtimeAlarm.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"
#include "services/DownloadsBookmarkStore.h"
#include "services/SystemCalendarMonitor.h"
#include "support/TaskRunner.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runVoidTask;

// --- Preferences -----------------------------------------------------------------------------

TEST(ControllerPreferencesTest, OnlyTheTwoBoolTextsOfTheIniFileAreBools)
{
    // An empty stored value means that the text is not a bool, and each getter then falls back to
    // its own default. With "TRUE", storedBool gives nothing, isPaused gives false and
    // organizeExtractedFolders gives true.
    struct Row
    {
        const char* line; // what the INI file holds under the key; nullptr: the key is absent
        std::optional<bool> stored;
    };
    // Case matters, and neither 1 nor yes is accepted. The last row still reads as false, because
    // blanks at the end of an unquoted INI value don't count.
    const Row rows[] = {
        {nullptr, std::nullopt}, {"true", true},        {"false", false},       {"TRUE", std::nullopt},
        {"1", std::nullopt},     {"yes", std::nullopt}, {"\"\"", std::nullopt}, {"false ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line ? row.line : "(absent)");
        test::TemporaryTree tree;
        // QSettings keeps keys without a group in the General section, so the lines must stand
        // under this heading to be found.
        QByteArray ini = "[General]\n";
        if (row.line) {
            // The same text goes under all five keys, so that one row exercises each getter. With
            // a null line the file holds just the heading.
            for (const QString& key :
                 {ControllerPreferences::isPausedKey, ControllerPreferences::notificationsEnabledKey,
                  ControllerPreferences::delayedOrganizationEnabledKey,
                  ControllerPreferences::organizeExtractedFoldersKey, ControllerPreferences::onboardingCompletedKey})
                ini += key.toUtf8() + '=' + row.line + '\n';
        }
        QSettings settings(tree.writeFile(QStringLiteral("Quorvel.conf"), ini), QSettings::IniFormat);
        const ControllerPreferences preferences(settings);

        EXPECT_EQ(preferences.storedBool(ControllerPreferences::isPausedKey), row.stored);
        EXPECT_EQ(preferences.isPaused(), row.stored.value_or(false));
        EXPECT_EQ(preferences.notificationsEnabled(), row.stored.value_or(false));
        EXPECT_EQ(preferences.delayedOrganizationEnabled(), row.stored.value_or(false));
        EXPECT_EQ(preferences.onboardingCompleted(), row.stored.value_or(false));
        // This is the one setting that is on by default, so a missing or unreadable value must
        // give true here and false above.
        EXPECT_EQ(preferences.organizeExtractedFolders(), row.stored.value_or(true));
    }
}

// Checks both directions: the text that reaches the file, and what a second QSettings object makes
// of it.
TEST(ControllerPreferencesTest, WrittenBoolsReadBackFromTheFile)
{
    test::TemporaryTree tree;
    const QString path = tree.path(QStringLiteral("Quorvel.conf"));
    {
        // The inner scope matters: QSettings writes its pending changes when it is destroyed, so
        // the file is complete before it is read below.
        QSettings settings(path, QSettings::IniFormat);
        ControllerPreferences(settings).setBool(ControllerPreferences::isPausedKey, true);
        ControllerPreferences(settings).setBool(ControllerPreferences::organizeExtractedFoldersKey, false);
    }
    // Looks at the raw text, since storedBool accepts just the lower-case words and a different
    // spelling would be read back as unset.
    EXPECT_TRUE(tree.read(QStringLiteral("Quorvel.conf")).contains("Quorvel.IsPaused=true"));
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_TRUE(ControllerPreferences(settings).isPaused());
    EXPECT_FALSE(ControllerPreferences(settings).organizeExtractedFolders());
}

// --- Display path --------------------------------------------------------------------------------

TEST(FolderAuthorizationTest, DisplayPathShortensOnlyTheHomeFolder)
{
    // The home folder is passed in rather than looked up, so the rows don't depend on the account
    // that runs the test.
    struct Row
    {
        QString path;
        QString home;
        QString shown;
    };
    // Both paths are normalised before comparing: a slash at the end of home is ignored, and
    // /home/al/./x/../Downloads/ becomes /home/al/Downloads, shown as ~/Downloads. With / as home
    // nothing is shortened, so /Downloads stays as it is.
    const Row rows[] = {
        {QStringLiteral("/home/al/Downloads"), QStringLiteral("/home/al"), QStringLiteral("~/Downloads")},
        {QStringLiteral("/home/al"), QStringLiteral("/home/al/"), QStringLiteral("~")},
        {QStringLiteral("/home/al/./x/../Downloads/"), QStringLiteral("/home/al"), QStringLiteral("~/Downloads")},
        // Only whole components match: this is not inside /home/al.
        {QStringLiteral("/home/alice/Downloads"), QStringLiteral("/home/al"), QStringLiteral("/home/alice/Downloads")},
        {QStringLiteral("/srv/Downloads"), QStringLiteral("/home/al"), QStringLiteral("/srv/Downloads")},
        {QStringLiteral("/Downloads"), QStringLiteral("/"), QStringLiteral("/Downloads")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(FolderAuthorization::displayPath(row.path, row.home), row.shown);
    }
}

// --- Construction and start ------------------------------------------------------------------

TEST(QuorvelControllerTest, ConstructionPublishesThePreferences)
{
    // The controller is not started here: the stored values must be in the state as soon as the
    // constructor has run.
    ControllerTestEnvironment environment;
    environment.settings().setValue(ControllerPreferences::delayedOrganizationEnabledKey, true);
    // This text is not a bool, so the default applies and the setting is published as on.
    environment.settings().setValue(ControllerPreferences::organizeExtractedFoldersKey, QStringLiteral("maybe"));
    const auto controller = environment.makeController();

    const ControllerState& state = controller->state();
    EXPECT_FALSE(state.isPaused());
    EXPECT_TRUE(state.delayedOrganizationEnabled());
    EXPECT_TRUE(state.organizeExtractedFoldersEnabled());
    EXPECT_FALSE(state.hasFolderAccess());
    EXPECT_EQ(state.folderDisplayName(), QStringLiteral("下载"));
    EXPECT_TRUE(state.statusMessage().isEmpty());
}

// A second start must finish without error and without repeating the work.
TEST(QuorvelControllerTest, StartTwiceDoesItsWorkOnce)
{
    ControllerTestEnvironment environment;
    // With notifications on, start reads the permission status, and the counter in the
    // environment's notification centre shows whether the second call read it again.
    environment.settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
    const auto controller = environment.makeController();

    ASSERT_TRUE(runVoidTask(controller->start()));
    ASSERT_TRUE(runVoidTask(controller->start()));
    EXPECT_EQ(environment.notifications->statusReads, 1);
    EXPECT_TRUE(controller->hasStarted());
}

// The record goes into the metadata store alone, yet it must appear in the history lists and
// counts, which shows that start carried it over.
TEST(QuorvelControllerTest, StartImportsEarlierRecordsAndPublishesTheFirstHistoryPage)
{
    ControllerTestEnvironment environment;
    QuorvelControllerStores stores = environment.openStores();
    const OperationRecord earlier(
        QUuid::createUuid(), QStringLiteral("a.pdf"), QStringLiteral("/d/a.pdf"),
        QStringLiteral("/d/Day 2026-12-14/a.pdf"), QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC), true,
        std::nullopt, std::nullopt, HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
    // The record has to be written before the stores are moved into the dependencies below,
    // because this object no longer holds them afterwards.
    ASSERT_TRUE(stores.metadataStore->appendOperationRecord(earlier));

    // Built by hand so that the controller receives exactly the stores that already contain the
    // record.
    QuorvelControllerDependencies dependencies;
    dependencies.preferences = &environment.settings();
    dependencies.stores = std::move(stores);
    dependencies.notificationCenter = environment.notifications;
    QuorvelController controller(std::move(dependencies));
    ASSERT_TRUE(runVoidTask(controller.start()));

    // The size is asserted first because calling first() on an empty list is not allowed.
    ASSERT_EQ(controller.state().recentOperations().size(), 1);
    EXPECT_EQ(controller.state().recentOperations().first().id, earlier.id);
    EXPECT_EQ(controller.state().historyTotalCount(), 1);
    EXPECT_EQ(controller.state().totalOperationCount(), 1);
}

// A denial found at start switches the setting off in the published state and in the stored
// preferences alike. The other three statuses leave both as they were.
TEST(QuorvelControllerTest, NotificationPermissionAtStart)
{
    struct Row
    {
        NotificationAuthorizationStatus status;
        bool staysEnabled;
    };
    const Row rows[] = {
        {NotificationAuthorizationStatus::authorized, true},
        {NotificationAuthorizationStatus::provisional, true},
        {NotificationAuthorizationStatus::denied, false},
        // No notification server answers (headless): the user's choice is left alone.
        {NotificationAuthorizationStatus::notDetermined, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.status));
        ControllerTestEnvironment environment;
        environment.settings().setValue(ControllerPreferences::notificationsEnabledKey, true);
        // The answer must be in place before start, which is when the status is read.
        environment.notifications->status = row.status;
        const auto controller = environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->start()));
        EXPECT_EQ(controller->state().notificationsEnabled(), row.staysEnabled);
        EXPECT_EQ(ControllerPreferences(environment.settings()).notificationsEnabled(), row.staysEnabled);
    }
}

// --- Blocking failures -------------------------------------------------------------------------

TEST(QuorvelControllerTest, AMetadataStoreThatCannotOpenBlocksResumingWithItsMessage)
{
    ControllerTestEnvironment environment;
    // The application's data folder is a file: no store can be created in it.
    environment.tree().writeFile(QStringLiteral("data/com.tessmark.Quorvel"));
    // Without injected stores the controller opens its own, and so runs into the blocked folder.
    const auto controller = environment.makeController(/*injectStores=*/false);
    // Waits until the attempt to open the stores is over. The task itself ends normally, and the
    // failure shows in the state.
    ASSERT_TRUE(runVoidTask(controller->waitForStores()));

    const ControllerState& state = controller->state();
    EXPECT_TRUE(state.isPaused());
    // The forced pause is also written to the settings, so it would still hold for the next
    // controller.
    EXPECT_TRUE(ControllerPreferences(environment.settings()).isPaused());
    const QString message = state.statusMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("本地记录存储不可用："))) << message.toStdString();
    EXPECT_FALSE(state.downloadsIndexErrorMessage().isEmpty());

    // Overwrites the message so that the last check proves something: the refused resume must put
    // the original reason back.
    controller->context().state.setStatusMessage(QStringLiteral("something else"));
    controller->togglePaused();
    EXPECT_TRUE(state.isPaused());
    EXPECT_EQ(state.statusMessage(), message);
}

// Two things are kept in different places. The pause is stored in the settings and outlives the
// controller, while the failure that forbids resuming belongs to the one controller and is gone
// after a restart.
TEST(QuorvelControllerTest, ABlockingFailureRefusesResumeAndSurvivesARestart)
{
    ControllerTestEnvironment environment;
    {
        const auto controller = environment.makeController();
        controller->pauseAfterBlockingFailure(QStringLiteral("The disk went away."));
        EXPECT_TRUE(controller->state().isPaused());
        // Tried twice, so that a refused attempt is shown not to use up the failure and let the
        // next one through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            controller->togglePaused();
            EXPECT_TRUE(controller->state().isPaused());
            EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("The disk went away."));
        }
    }
    // The inner scope has ended, so the first controller is gone before the second reads the same
    // settings.
    const auto restarted = environment.makeController();
    EXPECT_TRUE(restarted->state().isPaused());
    // After the restart the user may resume by hand.
    restarted->togglePaused();
    EXPECT_FALSE(restarted->state().isPaused());
    // Resuming works without an authorised folder, but the message then asks for one instead of
    // reporting that organising is on.
    EXPECT_EQ(restarted->state().statusMessage(), QStringLiteral("请先授权“下载”文件夹。"));
}

// Each value is set twice in a row. Were setPaused a toggle, the second call would undo the first
// and both checks would fail.
TEST(QuorvelControllerTest, PauseAndResumeSetRatherThanToggle)
{
    ControllerTestEnvironment environment;
    const auto controller = environment.makeController();
    controller->setPaused(true);
    controller->setPaused(true);
    EXPECT_TRUE(controller->state().isPaused());
    controller->setPaused(false);
    controller->setPaused(false);
    EXPECT_FALSE(controller->state().isPaused());
    EXPECT_FALSE(ControllerPreferences(environment.settings()).isPaused());
}

// --- Folder authorisation ----------------------------------------------------------------------

TEST(QuorvelControllerTest, ChoosingTheDownloadsFolderAuthorisesItAndCapturesTheBaseline)
{
    // The baseline records what was in the folder at the moment of authorisation, so that files
    // already there can be told from later arrivals.
    ControllerTestEnvironment environment;
    // Must be written before the folder is chosen, otherwise the file would not belong to the
    // baseline.
    const QString existing = environment.tree().writeFile(QStringLiteral("Downloads/old.zip"));
    environment.chooser.answer = environment.downloads();
    const auto controller = environment.makeController();

    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    // The task returns before the folder's follow-up work is over, and the success message may
    // come with that work, so the test polls for it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().statusMessage() == QStringLiteral("已授权“下载”文件夹。"); }));

    EXPECT_TRUE(controller->state().hasFolderAccess());
    EXPECT_EQ(controller->state().folderDisplayName(), QStringLiteral("~/Downloads"));
    EXPECT_EQ(controller->downloadsPath(), environment.downloads());
    // The baseline is asked with a snapshot of the file rather than its path. It matches because
    // the file has not been touched since it was captured.
    const auto snapshot = controller->context().scanner.snapshot(existing);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(controller->pipeline().baseline().contains(*snapshot));
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("已授权“下载”文件夹。"));
}

// A cancelled choice and a wrong folder each leave access off and store no bookmark, but they
// report different messages.
TEST(QuorvelControllerTest, ChoosingRefusals)
{
    struct Row
    {
        const char* name;
        std::optional<QString> answer;
        QString message;
    };
    ControllerTestEnvironment environment;
    // The folder really exists, so its refusal comes from being the wrong one and not from being
    // missing.
    environment.tree().makeDirectory(QStringLiteral("Elsewhere"));
    const Row rows[] = {
        {"cancelled", std::nullopt, QStringLiteral("未授权文件夹，Quorvel 不会整理任何文件。")},
        {"another folder", environment.tree().path(QStringLiteral("Elsewhere")),
         QStringLiteral("请选择当前用户的“下载”文件夹。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty optional is the chooser's way of saying that the user cancelled.
        environment.chooser.answer = row.answer;
        const auto controller = environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
        EXPECT_FALSE(controller->state().hasFolderAccess());
        EXPECT_EQ(controller->state().statusMessage(), row.message);
        EXPECT_FALSE(environment.settings().contains(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark")));
    }
}

// Six namings are tried through two entry points, twelve cases in all. What counts is where a path
// leads, so a link to home and a path ending in .. are refused just like home itself.
TEST(QuorvelControllerTest, TheHomeFolderAndRootAreNeverAuthorisedHoweverTheyAreNamed)
{
    struct Row
    {
        const char* name;
        QString userDownloads; // XDG_DOWNLOAD_DIR
        QString given;
        // Pieces of text that the refusal must contain. They are searched for separately, so their
        // order and the words around them are free.
        QStringList mentioned; // empty: authorised
    };
    ControllerTestEnvironment environment;
    const QString home = environment.home();
    const QString linkToHome = environment.tree().makeSymbolicLink(QStringLiteral("link-to-home"), home);
    // Downloads lies directly in home, so its parent is home again under another spelling.
    const QString homeThroughParent = environment.downloads() + QStringLiteral("/..");
    const QString hint = QStringLiteral("XDG_DOWNLOAD_DIR");
    const QString homeRefused = QStringLiteral("主文件夹");
    // The rows that expect the XDG_DOWNLOAD_DIR hint are those where the configured download
    // folder is itself home. There the setting has to change, as choosing another folder cannot
    // help.
    const Row rows[] = {
        {"home", environment.downloads(), home, {homeRefused}},
        {"home as the download folder", home, home, {homeRefused, hint}},
        {"root", environment.downloads(), QStringLiteral("/"), {QStringLiteral("根文件夹 /")}},
        {"a link to home as the download folder", linkToHome, linkToHome, {homeRefused, linkToHome, hint}},
        {"home through .. as the download folder", homeThroughParent, homeThroughParent, {homeRefused, hint}},
        {"the download folder", environment.downloads(), environment.downloads(), {}},
    };
    struct Entry
    {
        const char* name;
        // The task may still refer to the path after the call has returned. The rows own the
        // strings and outlive each task, which is run to its end at once.
        std::function<QCoro::Task<>(QuorvelController&, const QString&)> authorize;
    };
    const Entry entries[] = {
        {"chosen",
         [&environment](QuorvelController& controller, const QString& folder) {
             environment.chooser.answer = folder;
             return controller.chooseDownloadsFolder();
         }},
        {"named", [](QuorvelController& controller,
                     const QString& folder) { return controller.authorizeDownloadsFolder(folder); }},
    };
    for (const Row& row : rows) {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(row.name) + ", " + entry.name);
            // The environment is shared by the twelve cases. Without this, the bookmark saved by
            // the case that is authorised would still be there for the one after it.
            environment.settings().remove(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark"));
            // Set before the controller is made, so that the controller sees the row's folder from
            // the beginning.
            environment.setUserDownloadsFolder(row.userDownloads);
            const auto controller = environment.makeController();
            ASSERT_TRUE(runVoidTask(entry.authorize(*controller, row.given)));

            const QString status = controller->state().statusMessage();
            if (row.mentioned.isEmpty()) {
                EXPECT_TRUE(controller->state().hasFolderAccess()) << status.toStdString();
                EXPECT_EQ(status, QStringLiteral("已授权“下载”文件夹。"));
                // The checks below are for refusals and would fail for the row that is meant to be
                // authorised.
                continue;
            }
            EXPECT_FALSE(controller->state().hasFolderAccess());
            EXPECT_FALSE(controller->downloadsPath());
            EXPECT_FALSE(environment.settings().contains(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark")));
            for (const QString& word : row.mentioned)
                EXPECT_TRUE(status.contains(word)) << status.toStdString();
        }
    }
}

// Refusing home when it is chosen is not enough: an authorisation already in the settings has to
// be examined at start by the same rule.
TEST(QuorvelControllerTest, ASavedAuthorisationOfTheHomeFolderIsRevokedAndClearedAtStart)
{
    ControllerTestEnvironment environment;
    // The state an earlier version could leave: the home folder was the download folder and was authorised.
    environment.setUserDownloadsFolder(environment.home());
    // Writes the bookmark straight through the store, as the controller's own calls would refuse
    // this folder.
    DownloadsBookmarkStore bookmarks(environment.settings(),
                                     QString::fromUtf16(DownloadsBookmarkStore::defaultBookmarkKey));
    ASSERT_TRUE(bookmarks.saveBookmark(environment.home()));

    const auto controller = environment.makeController();
    ASSERT_TRUE(runVoidTask(controller->start()));
    EXPECT_FALSE(controller->state().hasFolderAccess());
    EXPECT_FALSE(controller->downloadsPath());
    const QString status = controller->state().statusMessage();
    // Compares just the beginning, because the path of the temporary home folder follows.
    EXPECT_TRUE(status.startsWith(QStringLiteral("已撤销保存的“下载”文件夹授权：Quorvel 不整理主文件夹 ")))
        << status.toStdString();
    // Here the bookmark is removed as well, unlike the case of a replaced folder further down,
    // where it is kept.
    EXPECT_FALSE(bookmarks.hasSavedBookmark());
}

// The folder's work goes on after the authorisation has returned and may finish after the user has
// done something else. Its success message must not replace the newer one.
TEST(QuorvelControllerTest, AReportAfterAuthorisingStaysTheLastWord)
{
    ControllerTestEnvironment environment;
    const auto controller = environment.makeController();
    // Attached before the authorisation so that an early finish cannot be missed.
    QSignalSpy folderWork(controller.get(), &QuorvelController::folderWorkFinished);
    // The user pauses while the folder's work runs, once its index is written.
    QObject::connect(
        &controller->library().reconciler(), &DownloadsIndexReconciler::downloadsIndexReconciled, controller.get(),
        [&controller] { controller->setPaused(true); }, Qt::SingleShotConnection);

    ASSERT_TRUE(runVoidTask(controller->authorizeDownloadsFolder(environment.downloads())));
    ASSERT_TRUE(controller->state().hasFolderAccess());
    // The message is judged only after the folder's work is over, since that is the last moment at
    // which it could be overwritten.
    ASSERT_TRUE(QTest::qWaitFor([&folderWork] { return folderWork.count() > 0; }));
    ASSERT_TRUE(controller->state().isPaused());
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("自动整理已暂停。"));
}

// The path is resolved before it is kept: downloadsPath gives the folder behind the link, not the
// link that the user configured and chose.
TEST(QuorvelControllerTest, ADownloadsFolderReachedThroughALinkIsAccepted)
{
    ControllerTestEnvironment environment;
    const QString disk = environment.tree().makeDirectory(QStringLiteral("other-disk/Downloads"));
    environment.tree().makeSymbolicLink(QStringLiteral("LinkedDownloads"), disk);
    environment.setUserDownloadsFolder(environment.tree().path(QStringLiteral("LinkedDownloads")));
    environment.chooser.answer = environment.tree().path(QStringLiteral("LinkedDownloads"));
    const auto controller = environment.makeController();

    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    EXPECT_TRUE(controller->state().hasFolderAccess());
    EXPECT_EQ(controller->downloadsPath(), disk);
}

// The second controller is never told to choose a folder, so its access can come only from what
// the first one saved.
TEST(QuorvelControllerTest, TheSavedAuthorisationIsRestoredAtStart)
{
    ControllerTestEnvironment environment;
    environment.chooser.answer = environment.downloads();
    {
        const auto controller = environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
        ASSERT_TRUE(controller->state().hasFolderAccess());
    }
    // Made after the inner scope has closed, so the two controllers do not exist at the same time.
    const auto restarted = environment.makeController();
    ASSERT_TRUE(runVoidTask(restarted->start()));
    EXPECT_TRUE(restarted->state().hasFolderAccess());
    EXPECT_EQ(restarted->downloadsPath(), environment.downloads());
}

// A bookmark stands for one particular folder, not for a path. A new folder with the same name
// must therefore not inherit the access.
TEST(QuorvelControllerTest, AFolderThatWasReplacedIsRevokedAtStartAndTheBookmarkKept)
{
    ControllerTestEnvironment environment;
    environment.chooser.answer = environment.downloads();
    {
        const auto controller = environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    }
    // The old folder stays elsewhere, so the new one cannot reuse its inode.
    ASSERT_TRUE(QDir().rename(environment.downloads(), environment.tree().path(QStringLiteral("Downloads.old"))));
    // Same path as before, but a different folder on the disk, which is the difference start has
    // to notice.
    environment.tree().makeDirectory(QStringLiteral("Downloads"));

    const auto restarted = environment.makeController();
    ASSERT_TRUE(runVoidTask(restarted->start()));
    EXPECT_FALSE(restarted->state().hasFolderAccess());
    EXPECT_TRUE(restarted->state().statusMessage().startsWith(QStringLiteral("“下载”文件夹授权已失效，请重新授权：")))
        << restarted->state().statusMessage().toStdString();
    // Access is withdrawn but the saved bookmark stays, in contrast to a revocation that asks for
    // it to be cleared.
    EXPECT_TRUE(environment.settings().contains(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark")));
}

// Covers the four things tied to the folder: the access flag, the path, the baseline and the saved
// bookmark.
TEST(QuorvelControllerTest, RevocationClearsEverythingBoundToTheFolder)
{
    ControllerTestEnvironment environment;
    environment.tree().writeFile(QStringLiteral("Downloads/a.txt"));
    environment.chooser.answer = environment.downloads();
    const auto controller = environment.makeController();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    // Without this the later check for an empty baseline would prove nothing. It also shows that
    // the baseline is in place when the task returns, without further waiting.
    ASSERT_FALSE(controller->pipeline().baseline().isEmpty());

    controller->revokeFolderAccess(QStringLiteral("Revoked."), /*clearBookmark=*/true);
    EXPECT_FALSE(controller->state().hasFolderAccess());
    EXPECT_FALSE(controller->downloadsPath());
    EXPECT_TRUE(controller->pipeline().baseline().isEmpty());
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("Revoked."));
    EXPECT_FALSE(environment.settings().contains(QStringLiteral("Quorvel.DownloadsSecurityScopedBookmark")));

    // Revoking again without a folder is allowed, and an absent message leaves the current status
    // text alone.
    controller->revokeFolderAccess(std::nullopt, false);
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("Revoked."));
}

// A file that arrives during a pause is not picked up as new afterwards: resuming takes a new
// baseline, which then includes it.
TEST(QuorvelControllerTest, ResumingRecapturesTheBaseline)
{
    ControllerTestEnvironment environment;
    environment.chooser.answer = environment.downloads();
    const auto controller = environment.makeController();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));

    controller->togglePaused();
    ASSERT_TRUE(controller->state().isPaused());
    const QString arrivedWhilePaused = environment.tree().writeFile(QStringLiteral("Downloads/while-paused.bin"));
    // One snapshot serves both checks, so the file must stay unchanged between them.
    const auto snapshot = controller->context().scanner.snapshot(arrivedWhilePaused);
    ASSERT_TRUE(snapshot);
    // The baseline stands still during the pause. This shows that the later match comes from
    // resuming.
    EXPECT_FALSE(controller->pipeline().baseline().contains(*snapshot));

    controller->togglePaused();
    EXPECT_FALSE(controller->state().isPaused());
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("自动整理已开启。"));
    EXPECT_TRUE(controller->pipeline().baseline().contains(*snapshot));
}

// The first attempt fails for want of a folder and must leave the stored completion flag unset, so
// onboarding can be tried again on the same controller.
TEST(QuorvelControllerTest, OnboardingNeedsStoresAndAFolder)
{
    ControllerTestEnvironment environment;
    const auto controller = environment.makeController();
    ASSERT_TRUE(runVoidTask(controller->completeOnboarding(false, false)));
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("请先授权“下载”文件夹。"));
    EXPECT_FALSE(ControllerPreferences(environment.settings()).onboardingCompleted());

    environment.chooser.answer = environment.downloads();
    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    bool completed = false;
    // The callback is a plain member that the controller's owner fills in. Here it just records
    // that it was called.
    controller->onOnboardingCompleted = [&completed] { completed = true; };
    // The second argument asks for launching at login. It must show both in the state and as an
    // entry in the autostart folder.
    ASSERT_TRUE(runVoidTask(controller->completeOnboarding(false, true)));
    EXPECT_TRUE(completed);
    EXPECT_TRUE(ControllerPreferences(environment.settings()).onboardingCompleted());
    EXPECT_TRUE(controller->state().launchAtLogin());
    EXPECT_TRUE(
        QFile::exists(environment.tree().path(QStringLiteral("config/autostart/com.tessmark.Quorvel.desktop"))));
}

// Holds the run of existing files still while onboarding is completed, which proves that
// completeOnboarding does not wait for it. One row then lets the run end normally, the other stops
// the controller first.
TEST(QuorvelControllerTest, OnboardingReturnsWhileTheRunOfExistingFilesGoesOn)
{
    struct Row
    {
        const char* name;
        bool stopMeanwhile;
    };
    for (const Row row : {Row{"run ends", false}, Row{"stopped meanwhile", true}}) {
        SCOPED_TRACE(row.name);
        ControllerTestEnvironment environment;
        environment.tree().writeFile(QStringLiteral("Downloads/existing.pdf"));
        environment.chooser.answer = environment.downloads();
        const auto controller = environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
        QSignalSpy runFinished(controller.get(), &QuorvelController::backgroundRunFinished);
        // The run's first look at the records waits here until the test lets it go.
        QSemaphore gate;
        // This write blocks inside the store until the gate is released, so the run's access to
        // the same store has to queue behind it.
        controller->context().metadataStore->write([&gate](LocalMetadataStore&) { gate.acquire(); });
        bool completed = false;
        controller->onOnboardingCompleted = [&completed] { completed = true; };

        // The result is kept and checked with EXPECT, as are the checks up to the release. Leaving
        // the test here would keep the store's write waiting on the gate.
        const bool returned = runVoidTask(controller->completeOnboarding(/*organizeExisting=*/true, false));
        EXPECT_TRUE(returned);
        EXPECT_TRUE(completed);
        EXPECT_TRUE(ControllerPreferences(environment.settings()).onboardingCompleted());
        EXPECT_EQ(controller->backgroundRunCount(), 1);
        // The run counts as active, yet it has reported nothing, since it is still held at the
        // gate.
        EXPECT_TRUE(controller->pipeline().pendingItemReports().isEmpty());

        if (row.stopMeanwhile)
            controller->stop();
        // The stop above comes while the run is held. Once let go, the run must notice the stop
        // and end without adding a candidate.
        gate.release();
        // A stopped run must announce its end too, exactly once, as a regular one does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return runFinished.count() == 1; }, 5000));
        EXPECT_EQ(controller->backgroundRunCount(), 0);
        const QList<PendingItemReport> pending = controller->pipeline().pendingItemReports();
        if (row.stopMeanwhile) {
            EXPECT_TRUE(pending.isEmpty());
        } else {
            // The size is asserted before constFirst is used, which needs a list that is not
            // empty.
            ASSERT_EQ(pending.size(), 1);
            EXPECT_EQ(pending.constFirst().path, environment.downloads() + QStringLiteral("/existing.pdf"));
            // The origin tells files taken up at the user's request from those noticed as new
            // downloads.
            EXPECT_EQ(pending.constFirst().origin, CandidateOrigin::manualExistingFile);
        }
    }
}

// --- Settings ------------------------------------------------------------------------------------

TEST(QuorvelControllerTest, SettingsAreStoredAndReportedOnlyWhenTheyChange)
{
    // Each setter is checked for the message it publishes, the preference it stores, or both.
    // Setting a value that already holds must do neither visibly.
    ControllerTestEnvironment environment;
    const auto controller = environment.makeController();

    controller->setDelayedOrganizationEnabled(true);
    EXPECT_EQ(controller->state().statusMessage(),
              QStringLiteral("已开启延迟整理：当天下载留在原处，次日整理昨日及更早的文件。"));
    EXPECT_TRUE(ControllerPreferences(environment.settings()).delayedOrganizationEnabled());
    // A marker text: if the repeated call below published its message again, this would be gone.
    controller->context().state.setStatusMessage(QStringLiteral("unchanged"));
    controller->setDelayedOrganizationEnabled(true);
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("unchanged"));

    controller->setOrganizeExtractedFoldersEnabled(false);
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("已关闭解压文件夹整理。"));
    EXPECT_FALSE(ControllerPreferences(environment.settings()).organizeExtractedFolders());

    // Turning notifications on asks for permission first. A refusal leaves the setting off and
    // says so.
    environment.notifications->grantsAuthorization = false;
    ASSERT_TRUE(runVoidTask(controller->setNotificationsEnabled(true)));
    EXPECT_FALSE(controller->state().notificationsEnabled());
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("通知权限未获批准。"));
    // An earlier refusal is not remembered: the next attempt asks again and, once granted, also
    // stores the preference.
    environment.notifications->grantsAuthorization = true;
    ASSERT_TRUE(runVoidTask(controller->setNotificationsEnabled(true)));
    EXPECT_TRUE(controller->state().notificationsEnabled());
    EXPECT_TRUE(ControllerPreferences(environment.settings()).notificationsEnabled());
}

// The folder is checked before the handler. With both missing the message is about the folder, and
// the complaint about the handler appears once a folder is authorised.
TEST(QuorvelControllerTest, ADeepRunNeedsAFolderAndAConfirmationHandler)
{
    ControllerTestEnvironment environment;
    environment.chooser.answer = environment.downloads();
    const auto controller = environment.makeController();
    controller->requestDeepOrganizationConfirmation();
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("请先授权“下载”文件夹。"));

    ASSERT_TRUE(runVoidTask(controller->chooseDownloadsFolder()));
    controller->requestDeepOrganizationConfirmation();
    EXPECT_EQ(controller->state().statusMessage(), QStringLiteral("无法显示深度整理确认窗口，请重新启动 Quorvel。"));
    int asked = 0;
    controller->onRequestDeepOrganizationConfirmation = [&asked] { ++asked; };
    controller->requestDeepOrganizationConfirmation();
    // One call for three requests: the two that were refused are not made up for when the handler
    // is set.
    EXPECT_EQ(asked, 1);
}

// --- Calendar ------------------------------------------------------------------------------------

TEST(QuorvelControllerTest, TheMidnightRefreshIsNeverSoonerThanOneSecond)
{
    // The delay to the next midnight has a lower bound, so a refresh scheduled just before
    // midnight does not fire almost at once.
    ControllerTestEnvironment environment;
    QuorvelControllerDependencies dependencies;
    dependencies.preferences = &environment.settings();
    dependencies.stores = environment.openStores();
    dependencies.notificationCenter = environment.notifications;
    // This clock always stands 10 ms before the coming midnight. The plain difference would be 10
    // ms, and the bound raises it to 1 s.
    dependencies.clock = [] { return QDateTime::currentDateTime().date().addDays(1).startOfDay().addMSecs(-10); };
    QuorvelController controller(std::move(dependencies));
    controller.scheduleMidnightRefresh();
    // The delay is empty while nothing is scheduled, so it is checked before being read.
    ASSERT_TRUE(controller.midnightRefreshDelay());
    EXPECT_EQ(*controller.midnightRefreshDelay(), 1s);
}

// The two signals are sent one after the other, each awaited, and two refreshes are expected in
// total.
TEST(QuorvelControllerTest, AClockSetAndATimeZoneChangeEachRefreshTheDayOnce)
{
    ControllerTestEnvironment environment;
    const auto controller = environment.makeController();
    ASSERT_TRUE(runVoidTask(controller->start()));
    QSignalSpy handled(controller.get(), &QuorvelController::calendarChangeHandled);

    Q_EMIT controller->calendarMonitor().clockChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.count() >= 1; }, 5000));
    Q_EMIT controller->calendarMonitor().timeZoneChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.count() >= 2; }, 5000));
    // Gives a surplus refresh time to show up, because the waits above would end before seeing it.
    QTest::qWait(50);
    EXPECT_EQ(handled.count(), 2);
    // A handled change must leave the next midnight refresh scheduled.
    EXPECT_TRUE(controller->midnightRefreshDelay());

    controller->stop();
    Q_EMIT controller->calendarMonitor().clockChanged();
    QTest::qWait(50);
    // The count stands still after the stop. A pause as long as the one above gives a late refresh
    // its chance to appear.
    EXPECT_EQ(handled.count(), 2);
}

// Tries each of the four sources twice, before and after the stop. The first firing proves that
// the source is connected, so silence after the second can be put down to the stop.
TEST(QuorvelControllerTest, NoSourceRefreshesTheDayAfterStop)
{
    struct Row
    {
        const char* name;
        // Emits the signal in the place of the alarm or monitor, so the test needs neither a real
        // midnight nor a change to the system clock.
        std::function<void(QuorvelController&)> fire;
    };
    const Row rows[] = {
        {"midnight", [](QuorvelController& controller) { Q_EMIT controller.midnightAlarm().fired(); }},
        {"clock set", [](QuorvelController& controller) { Q_EMIT controller.calendarMonitor().clockChanged(); }},
        {"time zone", [](QuorvelController& controller) { Q_EMIT controller.calendarMonitor().timeZoneChanged(); }},
        {"wake", [](QuorvelController& controller) { Q_EMIT controller.calendarMonitor().wokeFromSleep(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ControllerTestEnvironment environment;
        const auto controller = environment.makeController();
        ASSERT_TRUE(runVoidTask(controller->start()));
        // Paused, a refresh runs to its end at once: no waiting is needed to see one.
        controller->setPaused(true);
        QSignalSpy handled(controller.get(), &QuorvelController::calendarChangeHandled);
        row.fire(*controller);
        // Asserted, since without this first refresh the unchanged count below would say nothing.
        ASSERT_EQ(handled.count(), 1);

        controller->stop();
        row.fire(*controller);
        EXPECT_EQ(handled.count(), 1);
        // Stopping also cancels the refresh scheduled for midnight, so no delay is left to report.
        EXPECT_FALSE(controller->midnightRefreshDelay());
    }
}

} // namespace
} // namespace quorvel
