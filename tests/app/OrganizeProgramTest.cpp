/*
 * Runs the program itself in a home of its own and checks what organize, explain, status and undo
 * print and what they do to the files in Downloads. setUp() writes the folder settings, creates
 * Downloads and runs the setup command, on which the later commands build. The first three tests
 * have no instance running. The last two start a headless one, wait for a certain line of its
 * output before they go on, and terminate it at the end.
 */
#include "ProgramSandbox.h"
#include "support/ForeignProcessLock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Creates missing parent folders first, so a test can name a nested path directly. The result is
// false if the file cannot be opened or not all bytes are accepted.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A sandbox whose Downloads folder is authorised, with no instance running.
bool setUp(const ProgramSandbox& sandbox)
{
    // Tells the program where Downloads is. $HOME is written literally, to be expanded by whoever
    // reads the settings.
    if (!writeFile(sandbox.configHome() + u"/user-dirs.dirs"_s, "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"))
        return false;
    // Comes before setup, which is given no folder and has to find this one.
    QDir().mkpath(sandbox.downloads());
    return sandbox.run({u"setup"_s}).exitCode == 0;
}

// The folder that files are sorted into today: the word Day and the ISO date, as in "Day
// 2026-12-15", taken from the local date at the time of the call.
QString todayFolder()
{
    return u"Day "_s + QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

TEST(OrganizeProgram, aDryRunWithoutAnInstanceListsTheMovesAndMovesNothing)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(setUp(sandbox));
    const QString file = sandbox.downloads() + u"/report.pdf"_s;
    ASSERT_TRUE(writeFile(file, "pdf"));
    // Lies one level down, which tells the two runs apart: the plain one leaves it out, the deep
    // one lists it.
    ASSERT_TRUE(writeFile(sandbox.downloads() + u"/Papers/inner.txt"_s, "inner"));

    const auto shallow = sandbox.run({u"organize"_s, u"--dry-run"_s});
    EXPECT_EQ(shallow.exitCode, 0) << shallow.err.toStdString();
    const QString destination = sandbox.downloads() + u'/' + todayFolder() + u"/report.pdf"_s;
    EXPECT_TRUE(shallow.out.contains(file + u" → "_s + destination)) << shallow.out.toStdString();
    EXPECT_FALSE(shallow.out.contains(u"inner.txt"_s)) << shallow.out.toStdString();

    // A dry deep run needs no confirmation: it changes nothing.
    const auto deep = sandbox.run({u"organize"_s, u"--deep"_s, u"--dry-run"_s});
    EXPECT_EQ(deep.exitCode, 0) << deep.err.toStdString();
    EXPECT_TRUE(deep.out.contains(u"/Papers/inner.txt → "_s)) << deep.out.toStdString();

    // After both dry runs the file is still in place, and not even the destination folder has been
    // made.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFileInfo::exists(sandbox.downloads() + u'/' + todayFolder()));
}

TEST(OrganizeProgram, aDeepRunWithoutATerminalNeedsYes)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(setUp(sandbox));
    ASSERT_TRUE(writeFile(sandbox.downloads() + u"/Papers/inner.txt"_s, "inner"));

    // With no terminal to ask on, the run ends as a usage error, 2, and the message names the
    // option that takes the place of the question.
    const auto refused = sandbox.run({u"organize"_s, u"--deep"_s});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(u"--yes"_s)) << refused.err.toStdString();
    EXPECT_TRUE(QFile::exists(sandbox.downloads() + u"/Papers/inner.txt"_s));
}

TEST(OrganizeProgram, explainSaysWhyAnItemStays)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(setUp(sandbox));
    ASSERT_TRUE(writeFile(sandbox.downloads() + u"/movie.mkv.part"_s, "partial"));

    // The name has two extensions; the reason quotes the last one, which marks the unfinished
    // download.
    const auto partial = sandbox.run({u"explain"_s, sandbox.downloads() + u"/movie.mkv.part"_s});
    EXPECT_EQ(partial.exitCode, 0) << partial.err.toStdString();
    EXPECT_TRUE(partial.out.contains(u"temporary download suffix \".part\""_s)) << partial.out.toStdString();

    // The home folder is not an item of Downloads, but the question still has an answer, so the
    // exit code is 0.
    const auto outside = sandbox.run({u"explain"_s, sandbox.home()});
    EXPECT_EQ(outside.exitCode, 0) << outside.err.toStdString();
    EXPECT_TRUE(outside.out.contains(u"not directly inside"_s)) << outside.out.toStdString();
}

TEST(OrganizeProgram, statusListsWhatTheRunningInstanceWaitsFor)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(setUp(sandbox));
    const QString held = sandbox.downloads() + u"/held.iso"_s;
    ASSERT_TRUE(writeFile(held, "iso"));
    // A local that lasts until the test ends, so the file stays locked through all the commands
    // below and is listed as pending instead of being filed.
    const ForeignProcessLock lock(held, ForeignProcessLock::Mode::exclusive);
    ASSERT_TRUE(lock.isHeld());

    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    // A command sent before the instance is ready could find none and do the work in its own
    // process, which would leave nothing for status to list.
    ASSERT_TRUE(waitForOutput(*headless, printed, u"running headless"_s));
    // Succeeds although the one file cannot be moved yet: waiting for an item is not a failure.
    const auto organized = sandbox.run({u"organize"_s});
    EXPECT_EQ(organized.exitCode, 0) << organized.err.toStdString();

    const auto status = sandbox.run({u"status"_s});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(u"pending: "_s + held + u" — "_s)) << status.out.toStdString();
    const auto json = sandbox.run({u"status"_s, u"--json"_s});
    const QJsonArray pending = QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"pendingItems"_s).toArray();
    ASSERT_EQ(pending.size(), 1) << json.out.toStdString();
    EXPECT_EQ(pending.at(0).toObject().value(u"path"_s).toString(), held);
    EXPECT_FALSE(pending.at(0).toObject().value(u"waitingReason"_s).toString().isEmpty());
    // The index of the Downloads tree, reconciled at start, counts the one file there.
    EXPECT_TRUE(QTest::qWaitFor(
        [&sandbox] {
            // Asks again on each poll, because the count may arrive after the instance has
            // reported that it runs. A missing count reads as 0 and keeps the wait going, for ten
            // seconds at most.
            const auto again = sandbox.run({u"status"_s, u"--json"_s});
            return QJsonDocument::fromJson(again.out.toUtf8()).object().value(u"indexedFileCount"_s).toInteger() == 1;
        },
        10000));

    headless->terminate();
    // Waiting for the exit lets the last check see the final state: the locked file was left where
    // it was.
    ASSERT_TRUE(headless->waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(held));
}

TEST(OrganizeProgram, undoAsksTheRunningInstanceToPutTheLatestFilingBack)
{
    const ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(setUp(sandbox));
    const auto headless = sandbox.start({u"--headless"_s});
    QString printed;
    // A file there before the start finished would count as already present, not as a new download.
    ASSERT_TRUE(waitForOutput(*headless, printed, u"Watching the Downloads folder"_s));
    const QString file = sandbox.downloads() + u"/report.pdf"_s;
    const QString filed = sandbox.downloads() + u'/' + todayFolder() + u"/report.pdf"_s;
    ASSERT_TRUE(writeFile(file, "pdf"));
    // No organize command is sent. The running instance has to notice the new file and file it by
    // itself, within 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&filed] { return QFile::exists(filed); }, 30000));

    // The dry run names the folder the file would go back to and leaves it where it was filed.
    const auto dry = sandbox.run({u"undo"_s, u"--dry-run"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(u"“report.pdf”将放回“"_s + sandbox.downloads() + u"”"_s)) << dry.out.toStdString();
    EXPECT_TRUE(QFile::exists(filed));

    const auto undone = sandbox.run({u"undo"_s, u"--last"_s});
    EXPECT_EQ(undone.exitCode, 0) << undone.err.toStdString();
    EXPECT_EQ(undone.out, u"已撤销整理：“report.pdf”已放回原处。\n"_s);
    // Both checks are needed: a copy put back beside the filed one would satisfy the first alone.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(filed));

    // The one filing has been undone, so nothing is left and the command ends as a failure, 1. The
    // undo just made does not count as something to undo.
    const auto again = sandbox.run({u"undo"_s});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, u"quorvel: 没有可以撤销的整理。\n"_s);

    headless->terminate();
    ASSERT_TRUE(headless->waitForFinished(5000));
}
