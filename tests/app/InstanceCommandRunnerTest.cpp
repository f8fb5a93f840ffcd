/*
 * Runs instance commands inside the test process, against a folder nobody has claimed, and checks
 * the exit code, the printed text and the calls a controller receives. The fixture's run() hands
 * the runner a factory for recording controllers, whose callbacks append to events and requests,
 * so a test can read the order afterwards. Tests set answer and confirmation before calling run(),
 * since both are picked up during that call. An empty events list shows that the factory was not
 * called.
 */
#include "app/InstanceCommandRunner.h"
#include "RecordingController.h"
#include "app/ControlProtocol.h"
#include "app/InstanceLock.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Leaves the other fields at their defaults, so a test sets just the options it is about.
ShellCommand commandWith(ShellCommand::Verb verb)
{
    ShellCommand command;
    command.verb = verb;
    return command;
}

// Runs the verbs against a runtime folder where no instance listens. The controller a local setup
// builds is gone when the run ends, so what it saw is kept here.
class InstanceCommandRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.isValid());
        ASSERT_TRUE(QDir().mkpath(downloads()));
    }

    [[nodiscard]] QString downloads() const { return m_base.filePath(u"home/Downloads"_s); }

    // Builds a fresh runner per call, while the output strings, events and requests carry over, so
    // a test that calls it in a loop clears what it checks. The task is run to its end inside the
    // return statement, before the runner goes out of scope. An empty result compares unequal to
    // every ExitCode.
    std::optional<ExitCode> run(const ShellCommand& command)
    {
        const ShellControllerFactory factory = [this] {
            auto made = std::make_unique<RecordingController>();
            made->answer = answer;
            made->onStart = [this] { events.append(u"start"_s); };
            made->onInspectionStart = [this] { events.append(u"inspection start"_s); };
            made->onRequest = [this](const QJsonObject& request) {
                requests.append(request);
                // A successful acquire here means nobody held the claim while the request was
                // handled, which records the text no test expects. The lock is a temporary that
                // ends with the statement, so the probe does not keep the claim.
                events.append(InstanceLock::acquire(m_folder) ? u"handled without the claim"_s : u"handled"_s);
            };
            made->onStop = [this] { events.append(u"stop"_s); };
            events.append(InstanceLock::acquire(m_folder) ? u"built without the claim"_s : u"built"_s);
            return made;
        };
        InstanceCommandRunner runner(m_folder, SetupFolderChoice(m_base.filePath(u"home"_s), downloads()), factory,
                                     m_out, m_err);
        runner.setConfirmation(confirmation);
        return runTask(runner.run(command));
    }

    QTemporaryDir m_base;
    // Initialised from m_base, so it has to stay declared below it; the two streams likewise point
    // at the strings declared just above them.
    RuntimeFolder m_folder{m_base.filePath(u"quorvel"_s), m_base.filePath(u"data"_s)};
    QString m_output;
    QString m_errors;
    QTextStream m_out{&m_output};
    QTextStream m_err{&m_errors};
    QJsonObject answer = ControlProtocol::successWithMessage(u"已授权“下载”文件夹。"_s);
    QStringList events;
    QList<QJsonObject> requests;
    InstanceCommandRunner::Confirmation confirmation; // none: there is no terminal
};

} // namespace

TEST_F(InstanceCommandRunnerTest, setupWithoutAnInstanceClaimsItAndAsksAControllerOfItsOwn)
{
    ShellCommand setup = commandWith(ShellCommand::Verb::setup);
    setup.organizeExisting = true;

    EXPECT_EQ(run(setup), ExitCode::success);
    EXPECT_EQ(events, (QStringList{u"built"_s, u"start"_s, u"handled"_s, u"stop"_s}));
    ASSERT_EQ(requests.size(), 1);
    // The command names no folder, so the one sent comes from the folder choice given to the
    // runner. Comparing whole objects also catches an extra key.
    EXPECT_EQ(requests[0], (QJsonObject{{u"command"_s, u"setup"_s},
                                        {u"folder"_s, QDir::cleanPath(downloads())},
                                        {u"organizeExisting"_s, true},
                                        {u"launchAtLogin"_s, false}}));
    EXPECT_EQ(m_output, u"已授权“下载”文件夹。\n"_s);
    EXPECT_TRUE(InstanceLock::acquire(m_folder)); // the claim ended with the setup
}

// The setup gets as far as the controller, and the refusal is its reply. The text of that reply
// must end up on the error stream behind the program's prefix, with nothing on the normal output.
TEST_F(InstanceCommandRunnerTest, setupReportsTheControllersRefusal)
{
    answer = ControlProtocol::failure(u"本地记录存储不可用，暂时无法完成设置。"_s);
    EXPECT_EQ(run(commandWith(ShellCommand::Verb::setup)), ExitCode::failure);
    EXPECT_EQ(m_errors, u"quorvel: 本地记录存储不可用，暂时无法完成设置。\n"_s);
    EXPECT_TRUE(m_output.isEmpty());
}

TEST_F(InstanceCommandRunnerTest, setupOfAnotherFolderIsRefusedBeforeAnythingStarts)
{
    // The folder exists, so a missing directory cannot be the cause of the refusal.
    ASSERT_TRUE(QDir().mkpath(m_base.filePath(u"home/Other"_s)));
    ShellCommand setup = commandWith(ShellCommand::Verb::setup);
    setup.folder = m_base.filePath(u"home/Other"_s);

    EXPECT_EQ(run(setup), ExitCode::failure);
    EXPECT_EQ(m_errors, u"quorvel: 请选择当前用户的“下载”文件夹。\n"_s);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(InstanceCommandRunnerTest, verbsForTheRunningInstanceEndWithNoInstanceWhenNoneRuns)
{
    for (const auto verb : {ShellCommand::Verb::pause, ShellCommand::Verb::resume, ShellCommand::Verb::status,
                            ShellCommand::Verb::undo}) {
        SCOPED_TRACE(int(verb));
        // The stream keeps appending to the same string; without clearing, a verb that printed
        // nothing would pass on the text of the one before.
        m_errors.clear();
        EXPECT_EQ(run(commandWith(verb)), ExitCode::noInstance);
        EXPECT_TRUE(m_errors.contains(u"not running"_s)) << m_errors.toStdString();
    }
    EXPECT_TRUE(events.isEmpty()); // nothing was started in their place
}

TEST_F(InstanceCommandRunnerTest, aDeepRunGoesAheadOnlyOnceConfirmed)
{
    struct Row
    {
        const char* name;
        std::optional<bool> answer; // none: no terminal to ask on
        bool yes;
        bool dryRun;
        ExitCode exitCode;
        bool asked;
        bool sent;
    };
    // Having no terminal to ask on is a usage error, while an answer of no is a failure. With
    // --yes or a dry run the question is skipped and the request goes out directly.
    const Row rows[] = {
        {"no terminal", std::nullopt, false, false, ExitCode::usageError, true, false},
        {"declined", false, false, false, ExitCode::failure, true, false},
        {"confirmed", true, false, false, ExitCode::success, true, true},
        {"--yes", std::nullopt, true, false, ExitCode::success, false, true},
        {"dry run", std::nullopt, false, true, ExitCode::success, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        requests.clear();
        m_errors.clear();
        bool asked = false;
        // Captures asked and row by reference, which works because run() finishes within the same
        // iteration.
        confirmation = [&](const QString& question) {
            asked = true;
            EXPECT_TRUE(question.startsWith(u"深度整理会改变现有文件夹结构"_s));
            return row.answer;
        };
        answer = ControlProtocol::successWithMessage(u"done"_s);
        ShellCommand organize = commandWith(ShellCommand::Verb::organize);
        organize.deep = true;
        organize.yes = row.yes;
        organize.dryRun = row.dryRun;

        EXPECT_EQ(run(organize), row.exitCode);
        EXPECT_EQ(asked, row.asked);
        // Has to end the test on a mismatch, since requests[0] is read next.
        ASSERT_EQ(requests.size(), row.sent ? 1 : 0);
        if (row.sent) {
            EXPECT_EQ(requests[0].value(u"command"_s), QJsonValue(u"organize"_s));
            EXPECT_EQ(requests[0].value(u"deep"_s), QJsonValue(true));
            EXPECT_EQ(requests[0].value(u"dryRun"_s), QJsonValue(row.dryRun));
            // Run by this process: it waits for what it handed over, except for a dry run.
            EXPECT_EQ(requests[0].value(u"wait"_s).toBool(), !row.dryRun);
        } else {
            EXPECT_FALSE(m_errors.isEmpty());
        }
    }
}

TEST_F(InstanceCommandRunnerTest, aQuestionAskedWithoutAnInstanceSetsNoWorkGoing)
{
    struct Row
    {
        const char* name;
        ShellCommand::Verb verb;
        bool dryRun;
        // The start callback expected: the plain one for real work, the inspection one for explain
        // and dry runs.
        QString start;
    };
    const Row rows[] = {
        {"explain", ShellCommand::Verb::explain, false, u"inspection start"_s},
        {"dry run", ShellCommand::Verb::organize, true, u"inspection start"_s},
        {"real run", ShellCommand::Verb::organize, false, u"start"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        events.clear();
        ShellCommand command = commandWith(row.verb);
        command.dryRun = row.dryRun;
        if (row.verb == ShellCommand::Verb::explain)
            command.path = downloads() + u"/a.txt"_s;
        EXPECT_EQ(run(command), ExitCode::success) << m_errors.toStdString();
        // Even an inspection is built and handled under the claim, and is stopped afterwards: the
        // explain row gives built, inspection start, handled, stop.
        EXPECT_EQ(events, (QStringList{u"built"_s, row.start, u"handled"_s, u"stop"_s}));
    }
}
