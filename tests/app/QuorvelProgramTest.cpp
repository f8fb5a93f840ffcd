/*
 * Runs the quorvel program as a child process in a sandbox and checks its exit codes, its output
 * and the files it leaves. Typically one headless process holds the instance lock and the control
 * socket while short runs send it verbs. One test plays the instance itself, with a
 * RecordingController behind a ControlServer, so that the exact requests can be compared. The
 * open-today tests add a private session bus with a fake file manager. A headless process must
 * have printed its line before the first verb is sent, because start() returns before the program
 * listens.
 */
#include "ProgramSandbox.h"
#include "RecordingController.h"
#include "app/ControlProtocol.h"
#include "app/ControlServer.h"
#include "app/InstanceLock.h"
#include "core/ArchiveDay.h"
#include "core/ArchivePathRouter.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Taken as the sign that the instance has its lock and its socket, so verbs and second instances
// are tried only after it.
const QString headlessBanner = u"running headless"_s;
// Printed once the start has finished with a folder authorised: requests are served in full from then on.
const QString watchingLine = u"Watching the Downloads folder"_s;

} // namespace

// Follows one instance through its whole life: ready, asked for its status, challenged by a second
// one, and ended by a signal.
TEST(QuorvelProgram, headlessRunAnswersOverTheSocketRefusesASecondAndStopsOnSigterm)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*headless, printed, headlessBanner)) << headless->readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(sandbox.socketPath()));
    // No folder has been set up in this sandbox, so the program has to point to setup. The hint
    // may already have been read together with the banner, which is why the same `printed` is
    // passed on.
    EXPECT_TRUE(waitForOutput(*headless, printed, u"run 'quorvel setup'"_s)) << printed.toStdString();

    const auto status = sandbox.run({u"status"_s, u"--json"_s});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    const QJsonObject state = QJsonDocument::fromJson(status.out.toUtf8()).object();
    EXPECT_EQ(state.value(u"ok"_s), QJsonValue(true)) << status.out.toStdString();
    EXPECT_EQ(state.value(u"hasFolderAccess"_s), QJsonValue(false)) << status.out.toStdString();
    // Only the type is checked here; the value matters in the test that pauses.
    EXPECT_TRUE(state.value(u"isPaused"_s).isBool()) << status.out.toStdString();

    const auto second = sandbox.run({u"--headless"_s});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(u"already running"_s)) << second.err.toStdString();
    EXPECT_TRUE(QFile::exists(sandbox.socketPath())); // the first instance's socket is untouched
    EXPECT_EQ(headless->state(), QProcess::Running);

    // On Unix terminate() sends SIGTERM. The program has to handle it, since death by the signal
    // would be reported as a crash instead of a normal exit with code 0.
    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(2000));
    EXPECT_EQ(headless->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(headless->exitCode(), 0);
    // A stop on request removes the socket file, unlike a kill, which leaves it behind.
    EXPECT_FALSE(QFile::exists(sandbox.socketPath()));
}

TEST(QuorvelProgram, refusesARuntimeFolderThatIsNotAbsolute)
{
    ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    // The programs run with the sandbox's home as working folder, so a relative "run" would
    // resolve to home/run. That is the path checked below.
    sandbox.setEnvironmentVariable(u"XDG_RUNTIME_DIR"_s, u"run"_s);
    for (const QStringList& arguments :
         {QStringList{u"--headless"_s}, QStringList{u"status"_s}, QStringList{u"setup"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto finished = sandbox.run(arguments);
        EXPECT_EQ(finished.exitCode, 1);
        EXPECT_TRUE(finished.err.contains(u"XDG_RUNTIME_DIR must be an absolute path"_s)) << finished.err.toStdString();
        // Nothing was made relative to the working folder, and no claim was taken.
        EXPECT_FALSE(QFileInfo::exists(sandbox.home() + u"/run"_s));
        // The lock file lives in the support folder, which is still valid here. Its absence shows
        // that the runtime folder was rejected before the lock was taken.
        EXPECT_FALSE(QFileInfo::exists(sandbox.supportFolder() + u"/instance.lock"_s));
    }
}

// The socket path depends on XDG_RUNTIME_DIR, so it cannot keep apart two instances with different
// runtime folders. The lock file beside the databases does.
TEST(QuorvelProgram, aSecondInstanceWithAnotherRuntimeFolderOnTheSameDatabasesIsRefused)
{
    ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*headless, printed, headlessBanner)) << headless->readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(sandbox.supportFolder() + u"/instance.lock"_s));

    const QString otherRuntime = sandbox.home() + u"/other-run"_s;
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    // Affects only programs started from here on; the headless one keeps the environment it was
    // started with.
    sandbox.setEnvironmentVariable(u"XDG_RUNTIME_DIR"_s, otherRuntime);
    const auto second = sandbox.run({u"--headless"_s});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(u"already running"_s)) << second.err.toStdString();
    // The refused instance must not leave a socket in its own runtime folder, where later verbs
    // would look for one.
    EXPECT_FALSE(QFileInfo::exists(otherRuntime + u"/quorvel/control"_s));
    EXPECT_EQ(headless->state(), QProcess::Running);

    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(5000));
}

// Setup runs with no instance present, does the work itself and exits. The headless process
// started afterwards must find the authorisation that setup stored.
TEST(QuorvelProgram, setupAuthorisesTheDownloadsFolderForTheNextRun)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    QFile userDirs(sandbox.configHome() + u"/user-dirs.dirs"_s);
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    // $HOME is written literally, as in a real user-dirs.dirs, and the program expands it. HOME is
    // the sandbox's, so the result is the Downloads folder created there.
    userDirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    userDirs.close();

    const auto setup = sandbox.run({u"setup"_s});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString() << setup.out.toStdString();

    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*headless, printed, headlessBanner)) << headless->readAllStandardError().toStdString();
    const auto status = sandbox.run({u"status"_s, u"--json"_s});
    const QJsonObject state = QJsonDocument::fromJson(status.out.toUtf8()).object();
    EXPECT_EQ(state.value(u"hasFolderAccess"_s), QJsonValue(true)) << status.out.toStdString();
    // The home part is shortened to ~, so the expected text does not depend on the temporary path.
    EXPECT_EQ(state.value(u"folderDisplayName"_s), QJsonValue(u"~/Downloads"_s)) << status.out.toStdString();

    const auto paused = sandbox.run({u"pause"_s});
    EXPECT_EQ(paused.exitCode, 0) << paused.err.toStdString();
    // A separate status run asks the instance again, which shows that the pause reached its state
    // and was not merely acknowledged.
    const auto pausedState = QJsonDocument::fromJson(sandbox.run({u"status"_s, u"--json"_s}).out.toUtf8()).object();
    EXPECT_EQ(pausedState.value(u"isPaused"_s), QJsonValue(true));

    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(2000));
    EXPECT_EQ(headless->exitCode(), 0);
}

TEST(QuorvelProgram, startsAgainAfterAnInstanceWasKilled)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    {
        // kill() sends SIGKILL, which a process cannot catch, so none of the program's own cleanup
        // runs.
        const auto killed = sandbox.start({u"--headless"_s});
        QString printed;
        ASSERT_TRUE(waitForOutput(*killed, printed, headlessBanner));
        killed->kill();
        ASSERT_TRUE(killed->waitForFinished(30000));
    }
    ASSERT_TRUE(QFile::exists(sandbox.socketPath())); // left behind by the killed instance
    // The socket file exists but nothing listens on it. A verb has to treat that like no instance
    // at all and exit with 3.
    EXPECT_EQ(sandbox.run({u"status"_s}).exitCode, 3);

    // The new instance must get past both leftovers: a lock whose owner is dead, and a socket file
    // already sitting at its path.
    const auto next = sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*next, printed, headlessBanner)) << next->readAllStandardError().toStdString();
    EXPECT_EQ(sandbox.run({u"status"_s}).exitCode, 0);
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(30000));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(sandbox.socketPath()));
}

// These verbs make sense only for a running instance, so unlike open-today they do not start one.
// The message goes to standard error and standard output stays empty, with --json too, so a script
// never reads an error as a result.
TEST(QuorvelProgram, verbsForTheRunningInstanceExitWithThreeWhenNoneRuns)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    for (const QStringList& arguments : {QStringList{u"pause"_s}, QStringList{u"resume"_s}, QStringList{u"status"_s},
                                         QStringList{u"status"_s, u"--json"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto finished = sandbox.run(arguments);
        EXPECT_EQ(finished.exitCode, 3);
        EXPECT_TRUE(finished.err.contains(u"not running"_s)) << finished.err.toStdString();
        EXPECT_TRUE(finished.out.isEmpty());
    }
}

// All rows share one sandbox, so each has to put the settings file into the state it needs.
TEST(QuorvelProgram, setupRefusesTheHomeFolderRootAndOtherFolders)
{
    struct Row
    {
        const char* name;
        QStringList arguments;
        QByteArray userDirs; // the user's xdg-user-dirs settings, when any
        // Each of these texts must appear in the error output.
        QStringList mentioned;
    };
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    // The folder has to exist, so that the last row is refused for being the wrong folder and not
    // for being missing. "Other" is relative and resolves against the sandbox's home, the working
    // folder of the programs.
    ASSERT_TRUE(QDir().mkpath(sandbox.home() + u"/Other"_s));
    // The home folder is refused both when given on the command line and when it comes from the
    // settings, where "$HOME/" names it with a trailing slash. In the second case the message must
    // also name XDG_DOWNLOAD_DIR, so the user knows which setting to change.
    const QList<Row> rows{
        {"home given", {u"setup"_s, u"--folder"_s, sandbox.home()}, {}, {u"主文件夹"_s}},
        {"root given", {u"setup"_s, u"--folder=/"_s}, {}, {u"根文件夹"_s}},
        {"download folder set to home",
         {u"setup"_s},
         "XDG_DOWNLOAD_DIR=\"$HOME/\"\n",
         {u"主文件夹"_s, u"XDG_DOWNLOAD_DIR"_s}},
        {"another folder", {u"setup"_s, u"--folder"_s, u"Other"_s}, {}, {u"请选择当前用户的“下载”文件夹。"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile userDirs(sandbox.configHome() + u"/user-dirs.dirs"_s);
        if (row.userDirs.isEmpty()) {
            // Removes what an earlier row wrote; otherwise its download folder would still apply
            // to this one.
            userDirs.remove();
        } else {
            ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
            userDirs.write(row.userDirs);
            userDirs.close();
        }
        const auto finished = sandbox.run(row.arguments);
        EXPECT_EQ(finished.exitCode, 1);
        for (const QString& word : row.mentioned)
            EXPECT_TRUE(finished.err.contains(word)) << finished.err.toStdString();
        EXPECT_FALSE(QFile::exists(sandbox.supportFolder() + u"/instance.lock"_s)); // nothing was started
    }
}

// Each row sets the instance's answer, runs one command line, and compares both directions: the
// request that arrived and how the answer was printed.
TEST(QuorvelProgram, forwardsVerbsToTheRunningInstance)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    // This test process is the running instance.
    auto lock = InstanceLock::acquire(RuntimeFolder(sandbox.runtimeFolder(), sandbox.supportFolder()));
    ASSERT_TRUE(lock);
    // Returns the `answer` set by the current row and keeps the requests it receives.
    RecordingController instance;
    ControlServer server(instance);
    // Listening takes the lock as an argument, so the claim has to be acquired before there can be
    // a socket.
    ASSERT_TRUE(server.listen(*lock));

    struct Row
    {
        // `answer` is what the instance sends back; `expectedRequest` is what the arguments must
        // have been turned into.
        QStringList arguments;
        QJsonObject answer;
        QJsonObject expectedRequest;
        int exitCode;
        QString out;
        QString err;
    };
    // The text form of this answer leaves out `ok` and prints one "key: value" line per field,
    // while --json prints the whole object.
    const QJsonObject state = ControlProtocol::success({{u"isPaused"_s, false}, {u"statusMessage"_s, u"已开启。"_s}});
    // Counts print as whole numbers, and names a stranger chose print escaped.
    const QJsonObject busy = ControlProtocol::success(
        {{u"filedToday"_s, 1000000},
         {u"pendingItems"_s, QJsonArray{QJsonObject{{u"path"_s, u"/d/\x1b]0;owned\x07.bin\nforged"_s},
                                                    {u"waitingReason"_s, u"locked"_s}}}},
         {u"statusMessage"_s, u"已整理 a\u202etxt.exe"_s}});
    const QList<Row> rows{
        {{u"status"_s}, state, {{u"command"_s, u"status"_s}}, 0, u"isPaused: false\nstatusMessage: 已开启。\n"_s, {}},
        {{u"status"_s},
         busy,
         {{u"command"_s, u"status"_s}},
         0,
         u"filedToday: 1000000\nstatusMessage: 已整理 a\\u202etxt.exe\npending: /d/\\x1b]0;owned\\x07.bin\\nforged — locked\n"_s,
         {}},
        {{u"explain"_s, u"/d/x"_s},
         ControlProtocol::success({{u"message"_s, u"/d/a\nb.txt: waits\x1b[2J"_s}}),
         {{u"command"_s, u"explain"_s}, {u"path"_s, u"/d/x"_s}},
         0,
         u"/d/a\\nb.txt: waits\\x1b[2J\n"_s,
         {}},
        {{u"status"_s, u"--json"_s},
         state,
         {{u"command"_s, u"status"_s}},
         0,
         u"{\"isPaused\":false,\"ok\":true,\"statusMessage\":\"已开启。\"}\n"_s,
         {}},
        {{u"pause"_s},
         ControlProtocol::successWithMessage(u"自动整理已暂停。"_s),
         {{u"command"_s, u"pause"_s}},
         0,
         u"自动整理已暂停。\n"_s,
         {}},
        {{u"resume"_s},
         ControlProtocol::failure(u"Quorvel 检测到需要处理的存储或目录安全问题，请解决后重新启动。"_s),
         {{u"command"_s, u"resume"_s}},
         1,
         {},
         u"quorvel: Quorvel 检测到需要处理的存储或目录安全问题，请解决后重新启动。\n"_s},
        // Setup goes to the instance; this process holds the claim, so it could not run anywhere else.
        {{u"setup"_s, u"--folder"_s, u"Downloads"_s, u"--organize-existing"_s, u"--launch-at-login"_s},
         ControlProtocol::successWithMessage(u"已授权“下载”文件夹。"_s),
         {{u"command"_s, u"setup"_s},
          {u"folder"_s, sandbox.downloads()},
          {u"organizeExisting"_s, true},
          {u"launchAtLogin"_s, true}},
         0,
         u"已授权“下载”文件夹。\n"_s,
         {}},
        {{u"open-today"_s, u"--display"_s, u"DP-1"_s},
         ControlProtocol::successWithMessage(u"已创建今日文件夹。"_s),
         {{u"command"_s, u"open-today"_s}, {u"displayID"_s, u"DP-1"_s}},
         0,
         u"已创建今日文件夹。\n"_s,
         {}},
        {{u"quorvel://open-today-folder"_s}, ControlProtocol::success(), {{u"command"_s, u"open-today"_s}}, 0, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        // Set before the run, since the server answers while run() is waiting.
        instance.answer = row.answer;
        instance.requests.clear();
        const auto finished = sandbox.run(row.arguments);
        EXPECT_EQ(finished.exitCode, row.exitCode);
        EXPECT_EQ(finished.out, row.out);
        EXPECT_EQ(finished.err, row.err);
        // The lists must be equal, so a request sent twice fails as surely as one that is missing.
        EXPECT_EQ(instance.requests, QList<QJsonObject>{row.expectedRequest});
    }
    EXPECT_EQ(instance.startCount, 0);
}

TEST(QuorvelProgram, helpVersionAndUsageErrorsHaveTheirExitCodes)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    struct Row
    {
        QStringList arguments;
        int exitCode;
        QString mentioned;
    };
    // "organise" is an unknown command. The pause row uses an option that exists, but for setup
    // and not for this verb; both count as usage errors and exit with 2, and the message must name
    // what helps or what was wrong.
    for (const Row& row : QList<Row>{{{u"--help"_s}, 0, u"Exit codes"_s},
                                     {{u"--version"_s}, 0, QStringLiteral(QUORVEL_VERSION)},
                                     {{u"organise"_s}, 2, u"--help"_s},
                                     {{u"pause"_s, u"--folder=/tmp"_s}, 2, u"--folder"_s}}) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const auto finished = sandbox.run(row.arguments);
        EXPECT_EQ(finished.exitCode, row.exitCode);
        // Help and version are results while usage errors are complaints, so both streams are
        // searched together.
        EXPECT_TRUE((finished.out + finished.err).contains(row.mentioned));
    }
}

namespace {

// A sandbox whose programs see a file manager on a private bus, with the Downloads folder set up.
struct OpenTodaySandbox
{
    // The members are complete before this body runs, so the bus already has its address here.
    OpenTodaySandbox()
    {
        sandbox.setEnvironmentVariable(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        // Should the file manager not answer, the fallback must not reach the real desktop.
        sandbox.setEnvironmentVariable(u"PATH"_s, u"/nonexistent"_s);
        QFile userDirs(sandbox.configHome() + u"/user-dirs.dirs"_s);
        if (userDirs.open(QIODevice::WriteOnly))
            userDirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    }

    // Computed at each call from the current UTC time, with the name taken from ArchivePathRouter
    // instead of being spelled out here.
    [[nodiscard]] QString todayFolder() const
    {
        const ArchiveDay today = ArchiveDay::fromDate(QDateTime::currentDateTimeUtc());
        return sandbox.downloads() + u'/' + ArchivePathRouter::dayFolderName(today);
    }

    ProgramSandbox sandbox;
    // Must stay declared before fileManager, whose initialiser asks it for the address. Members
    // are destroyed in reverse order, so the file manager also leaves before its bus goes away.
    PrivateSessionBus bus;
    FakeFileManager fileManager{bus.address()};
};

} // namespace

TEST(QuorvelProgram, openTodayIsForwardedToTheRunningHeadlessInstance)
{
    OpenTodaySandbox open;
    ASSERT_TRUE(open.sandbox.isValid());
    ASSERT_TRUE(open.fileManager.isServing());
    const auto setup = open.sandbox.run({u"setup"_s});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();

    const auto headless = open.sandbox.start({u"--headless"_s});
    QString printed;
    // The banner would be too early here: opening today's folder needs the authorised Downloads
    // folder, which is ready once this line is printed.
    ASSERT_TRUE(waitForOutput(*headless, printed, watchingLine)) << headless->readAllStandardError().toStdString();

    const auto first = open.sandbox.run({u"open-today"_s});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, u"已创建今日文件夹。\n"_s);
    EXPECT_TRUE(QFileInfo(open.todayFolder()).isDir());
    // File managers are handed URIs, not paths, so the expected value is the encoded file URI of
    // the folder.
    const QString uri = QUrl::fromLocalFile(open.todayFolder()).toString(QUrl::FullyEncoded);
    EXPECT_EQ(open.fileManager.calls(), (QList<FakeFileManager::Call>{{u"ShowFolders"_s, {uri}}}));

    // The URL form, as the desktop passes it; the folder exists now, so nothing needs saying.
    const auto second = open.sandbox.run({u"quorvel://open-today-folder"_s});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QString());
    // The second run prints nothing but still has to open the folder, which adds one call to the
    // first.
    EXPECT_EQ(open.fileManager.calls().size(), 2);

    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(5000));
    EXPECT_EQ(headless->exitCode(), 0);
}

TEST(QuorvelProgram, openTodayWithoutAnInstanceBecomesItAndOpensAfterStarting)
{
    OpenTodaySandbox open;
    ASSERT_TRUE(open.sandbox.isValid());
    ASSERT_TRUE(open.fileManager.isServing());
    const auto setup = open.sandbox.run({u"setup"_s});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();

    // Uses start() and not run(), because this process does not end after opening the folder; it
    // stays as the instance, and run() would wait until its limit and kill it.
    const auto instance = open.sandbox.start({u"open-today"_s, u"--display"_s, u"DP-1"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*instance, printed, u"已创建今日文件夹。"_s))
        << printed.toStdString() << instance->readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(open.todayFolder()).isDir());
    // The call travels over the bus separately from the printed line and may arrive after it, so
    // it is waited for instead of checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.fileManager.calls().size() == 1; }, 10000));
    // The display cannot be honoured on this desktop; the folder is simply opened.
    EXPECT_FALSE(printed.contains(u"访达"_s)) << printed.toStdString();

    // It is the running instance now.
    const auto status = open.sandbox.run({u"status"_s, u"--json"_s});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    instance->terminate();
    ASSERT_TRUE(instance->waitForFinished(5000));
    EXPECT_EQ(instance->exitCode(), 0);
}

// Both ways of opening a folder fail: the file manager on the bus reports an error, and the
// xdg-open found through PATH exits with 3.
TEST(QuorvelProgram, openTodayFailsWhenXdgOpenFails)
{
    OpenTodaySandbox open;
    ASSERT_TRUE(open.sandbox.isValid());
    ASSERT_TRUE(open.fileManager.isServing());
    const auto setup = open.sandbox.run({u"setup"_s});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();
    // No file manager takes the folder, and xdg-open finds no handler for it.
    open.fileManager.failCalls();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile xdgOpen(bin.filePath(u"xdg-open"_s));
    ASSERT_TRUE(xdgOpen.open(QIODevice::WriteOnly));
    // The interpreter is given by its full path, so the script runs although PATH will hold
    // nothing but this folder.
    xdgOpen.write("#!/bin/sh\nexit 3\n");
    // Closing writes the buffered script to disk; until then the program could find an empty file.
    xdgOpen.close();
    ASSERT_TRUE(xdgOpen.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Has to come before the headless start, since that process does the opening and looks
    // xdg-open up in its own PATH.
    open.sandbox.setEnvironmentVariable(u"PATH"_s, bin.path());

    const auto headless = open.sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*headless, printed, watchingLine)) << headless->readAllStandardError().toStdString();
    const auto opened = open.sandbox.run({u"open-today"_s, u"--display"_s, u"DP-1"_s});
    // The 3 from xdg-open is not passed on: here it would mean that no instance runs. The instance
    // reports a failure, and the forwarding run exits with 1.
    EXPECT_EQ(opened.exitCode, 1);
    EXPECT_EQ(opened.err, u"quorvel: 无法在文件管理器中打开今日文件夹。\n"_s);

    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(5000));
}
