/*
 * Runs the program as separate processes inside a sandbox and judges its settings command by exit
 * code, printed text and the files it leaves. One test flips switches with no instance alive and
 * then starts a headless one to see that it picks them up. Another flips a switch while an
 * instance runs and follows it through status, settings and the preferences left after the exit,
 * and the last feeds bad arguments. An instance has to print its start line before a test talks to
 * it.
 */
#include "ProgramSandbox.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Printed once the instance's start has finished (no folder is authorised in these sandboxes).
const QString startedWithoutFolder = u"run 'quorvel setup'"_s;

// Reads the switches back through the JSON listing. A failed run or unparsable output gives an
// empty object, so the caller's comparison fails too. The exit code uses EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
QJsonObject settingsOf(const ProgramSandbox& sandbox)
{
    const auto listed = sandbox.run({u"settings"_s, u"--json"_s});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    return QJsonDocument::fromJson(listed.out.toUtf8()).object();
}

// The keys differ from those of the settings listing: the switch delayed-organization, for
// example, appears here as delayedOrganizationEnabled.
QJsonObject statusOf(const ProgramSandbox& sandbox)
{
    const auto status = sandbox.run({u"status"_s, u"--json"_s});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    return QJsonDocument::fromJson(status.out.toUtf8()).object();
}

} // namespace

TEST(SettingsProgram, withoutAnInstanceTheSwitchesAreStoredForTheNextStart)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    // Comparing the whole object pins the set of switches as well as their defaults, so an added
    // or dropped one fails here.
    EXPECT_EQ(settingsOf(sandbox), (QJsonObject{{u"notifications"_s, false},
                                                {u"delayed-organization"_s, false},
                                                {u"organize-extracted-folders"_s, true},
                                                {u"launch-at-login"_s, false}}));

    const auto delayed = sandbox.run({u"settings"_s, u"delayed-organization"_s, u"on"_s});
    EXPECT_EQ(delayed.exitCode, 0) << delayed.err.toStdString();
    EXPECT_EQ(delayed.out, u"delayed-organization: on\n"_s);
    const auto login = sandbox.run({u"settings"_s, u"launch-at-login"_s, u"on"_s});
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    // The login switch takes effect at once as an autostart entry, although no instance is there
    // to write it.
    EXPECT_TRUE(QFileInfo::exists(sandbox.configHome() + u"/autostart/com.tessmark.Quorvel.desktop"_s));

    const auto listed = sandbox.run({u"settings"_s});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The text form also fixes the order of the switches, which the JSON comparison cannot do
    // because objects compare without regard to order.
    EXPECT_EQ(listed.out, u"notifications: off\ndelayed-organization: on\norganize-extracted-folders: on\n"
                          u"launch-at-login: on\n"_s);

    // The next instance starts with them.
    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*headless, printed, startedWithoutFolder))
        << headless->readAllStandardError().toStdString();
    const QJsonObject state = statusOf(sandbox);
    EXPECT_EQ(state.value(u"delayedOrganizationEnabled"_s), QJsonValue(true));
    EXPECT_EQ(state.value(u"launchAtLogin"_s), QJsonValue(true));
    EXPECT_EQ(state.value(u"organizeExtractedFoldersEnabled"_s), QJsonValue(true));
    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(5000));
}

TEST(SettingsProgram, theRunningInstanceSwitchesThroughItsControllerAndReportsIt)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    ASSERT_TRUE(waitForOutput(*headless, printed, startedWithoutFolder))
        << headless->readAllStandardError().toStdString();

    const auto changed = sandbox.run({u"settings"_s, u"organize-extracted-folders"_s, u"off"_s});
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    // With an instance running, its own message comes first and the resulting value second.
    // Without one, as in the test above, just the value line is printed.
    EXPECT_EQ(changed.out, u"已关闭解压文件夹整理。\norganize-extracted-folders: off\n"_s);
    const QJsonObject state = statusOf(sandbox);
    EXPECT_EQ(state.value(u"organizeExtractedFoldersEnabled"_s), QJsonValue(false));
    EXPECT_EQ(state.value(u"statusMessage"_s), QJsonValue(u"已关闭解压文件夹整理。"_s));
    EXPECT_EQ(settingsOf(sandbox).value(u"organize-extracted-folders"_s), QJsonValue(false));

    // Asking for what already holds changes nothing and says nothing.
    const auto again = sandbox.run({u"settings"_s, u"organize-extracted-folders"_s, u"off"_s});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, u"organize-extracted-folders: off\n"_s);

    headless->terminate();
    // The wait must precede the last read: terminate() merely asks the process to end, and while
    // it lives it could still answer in place of the stored preferences.
    ASSERT_TRUE(headless->waitForFinished(5000));
    // The instance kept it in the preferences, where the command line finds it without one.
    EXPECT_EQ(settingsOf(sandbox).value(u"organize-extracted-folders"_s), QJsonValue(false));
}

TEST(SettingsProgram, anUnknownSwitchOrValueIsAUsageErrorThatNamesTheSwitches)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    // The first row has an unknown switch with a good value, the second a known switch with a
    // value that is neither on nor off.
    for (const QStringList& arguments : {QStringList{u"settings"_s, u"paused"_s, u"on"_s},
                                         QStringList{u"settings"_s, u"notifications"_s, u"maybe"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto finished = sandbox.run(arguments);
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_TRUE(finished.out.isEmpty()) << finished.out.toStdString();
        EXPECT_TRUE(finished.err.contains(u"'quorvel --help'"_s)) << finished.err.toStdString();
    }
    const auto unknown = sandbox.run({u"settings"_s, u"paused"_s});
    EXPECT_TRUE(unknown.err.contains(u"notifications, delayed-organization, organize-extracted-folders, "
                                     u"launch-at-login"_s))
        << unknown.err.toStdString();
    // Nothing was written.
    EXPECT_FALSE(QFileInfo::exists(sandbox.configHome() + u"/autostart"_s));
}
