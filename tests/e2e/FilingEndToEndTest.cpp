/*
 * Runs the program headless in a sandbox, lets three download clients write into its Downloads
 * folder at the pace of a slow local server, and checks what was filed, when, and what the history
 * says. The fixture prepares the sandbox and starts and stops the instance. The clients are
 * separate processes, but the server, the poll for early moves and the exit signals all share the
 * test thread's event loop, so the waits in between must keep that loop turning. Checks on the
 * final state come only after every client has exited.
 */
#include "HistoryRows.h"
#include "ProgramSandbox.h"
#include "SlowHttpServer.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// At the default pace this is 96 chunks of 32 KiB: 95 waits of 20 ms and one stall of 3 s, so
// about 4.9 seconds for each client.
constexpr qsizetype downloadSize = 3 * 1024 * 1024;

// One download client run as its own process, writing into the Downloads folder.
struct DownloadRun
{
    // Label for traces and failure messages only; `program` is what gets started.
    const char* client;
    QString fileName;
    QString program;
    QStringList arguments;
    // Null until the launch loop, which fills it once the server can hand out URLs.
    std::unique_ptr<QProcess> process;
    // Set by the exit handler; from then on the poll ignores this run, because filing is now
    // allowed.
    bool exited = false;
    QStringList prematureMoves; // what the poll saw filed while the client still ran
};

// The server listens on loopback, so proxy settings inherited from the developer's or build
// machine's environment must not redirect the clients. Both spellings go, as variable names are
// case-sensitive here.
QProcessEnvironment withoutProxies()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"http_proxy"_s, u"HTTP_PROXY"_s, u"https_proxy"_s, u"HTTPS_PROXY"_s, u"all_proxy"_s, u"ALL_PROXY"_s})
        environment.remove(name);
    return environment;
}

// An unreadable file gives an empty array, which can't equal a 64-digit digest, so the comparison
// fails instead of passing by accident.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Every regular file below `root`, as paths relative to it.
QStringList filesBelow(const QString& root)
{
    QStringList found;
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up
    // in the final comparison.
    QDirIterator iterator(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (iterator.hasNext())
        found.append(QDir(root).relativeFilePath(iterator.next()));
    // Directory order is unspecified; sorting makes the list comparable with an expected one.
    found.sort();
    return found;
}

// `name` anywhere in a day folder of `downloads`.
QStringList filedCopiesOf(const QString& downloads, const QString& name)
{
    QStringList copies;
    // Looks only in direct subfolders whose name starts with "Day ", whatever the date, so a run
    // around midnight is covered.
    for (const QString& day : QDir(downloads).entryList({u"Day *"_s}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(downloads + u'/' + day + u'/' + name))
            copies.append(day + u'/' + name);
    return copies;
}

class FilingEndToEnd : public testing::Test
{
protected:
    // Points the XDG download directory at the sandbox's own Downloads folder. The file object
    // closes at the end of this method and so flushes the line before a test starts the program.
    void SetUp() override
    {
        ASSERT_TRUE(m_sandbox.isValid());
        QFile userDirs(m_sandbox.configHome() + u"/user-dirs.dirs"_s);
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
        userDirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    }

    void TearDown() override
    {
        // A test may fail before the instance exists or may have stopped it already. Otherwise it
        // is asked to end first and killed only after ten seconds.
        if (m_instance && m_instance->state() != QProcess::NotRunning) {
            m_instance->terminate();
            if (!m_instance->waitForFinished(10000))
                m_instance->kill();
        }
    }

    // Starts the headless instance and authorises the Downloads folder through it; returns once
    // the instance has taken what is already there as its baseline.
    void startAuthorisedInstance()
    {
        m_instance = m_sandbox.start({u"--headless"_s});
        QString printed;
        // The prompt shows that the instance is up and waiting, so `setup` must not run earlier. A
        // failed assertion leaves only this helper, which is why the caller wraps it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitForOutput(*m_instance, printed, u"run 'quorvel setup'"_s))
            << printed.toStdString() << m_instance->readAllStandardError().toStdString();
        const auto setup = m_sandbox.run({u"setup"_s, u"--folder"_s, m_sandbox.downloads()});
        ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString() << setup.out.toStdString();
    }

    [[nodiscard]] QString dayFolder() const
    {
        return m_sandbox.downloads() + u"/Day "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    }

    // Declared before the process, so the process object is destroyed first and the sandbox is
    // still there while it goes.
    ProgramSandbox m_sandbox;
    std::unique_ptr<QProcess> m_instance;
};

} // namespace

TEST_F(FilingEndToEnd, realDownloadersAreFiledOnlyAfterTheyExitAndArriveWhole)
{
    const QString downloads = m_sandbox.downloads();
    QFile earlier(downloads + u"/earlier-notes.txt"_s);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("was here before Quorvel started\n");
    // Closing flushes the buffered text, so the modification time read next is the final one.
    earlier.close();
    const QDateTime earlierModified = QFileInfo(earlier).lastModified();
    ASSERT_NO_FATAL_FAILURE(startAuthorisedInstance());

    SlowHttpServer server(SlowHttpServer::Pace{});
    ASSERT_TRUE(server.listen());
    // Filled completely before any handler is connected: the handlers keep references to elements,
    // and a later push_back could move them.
    std::vector<DownloadRun> runs;
    runs.push_back({"curl", u"curl-report.pdf"_s, u"curl"_s, {}, {}, false, {}});
    runs.push_back({"wget", u"wget-dataset.csv"_s, u"wget"_s, {}, {}, false, {}});
    // A browser writes "name.part" and renames it to the final name once the transfer is complete.
    runs.push_back({"browser-style writer", u"browser-photo.jpg"_s, u"sh"_s, {}, {}, false, {}});
    for (DownloadRun& run : runs)
        server.addFile(run.fileName, SlowHttpServer::contentFor(run.fileName, downloadSize));
    // Arguments come after `listen`, because the URLs contain the port chosen there.
    runs[0].arguments = {u"--silent"_s,
                         u"--show-error"_s,
                         u"--fail"_s,
                         u"--noproxy"_s,
                         u"*"_s,
                         u"--output"_s,
                         downloads + u'/' + runs[0].fileName,
                         server.urlOf(runs[0].fileName)};
    runs[1].arguments = {u"--quiet"_s, u"--no-proxy"_s, u"--directory-prefix"_s, downloads,
                         server.urlOf(runs[1].fileName)};
    // With `sh -c` the word after the script becomes $0, so "browser" is only a name, the target
    // path is $1 and the URL $2. `&&` keeps a failed transfer from being renamed and passes its
    // exit code on.
    runs[2].arguments = {
        u"-c"_s, uR"(curl --silent --show-error --fail --noproxy '*' --output "$1.part" "$2" && mv "$1.part" "$1")"_s,
        u"browser"_s, downloads + u'/' + runs[2].fileName, server.urlOf(runs[2].fileName)};

    // While a client runs, nothing it writes may be filed.
    const auto checkNothingFiledEarly = [&] {
        for (DownloadRun& run : runs) {
            if (run.exited)
                continue;
            // The temporary name is looked for as well, since filing the ".part" file would break
            // the rename at the end.
            for (const QString& name : {run.fileName, run.fileName + u".part"_s})
                for (const QString& copy : filedCopiesOf(downloads, name))
                    if (!run.prematureMoves.contains(copy))
                        run.prematureMoves.append(copy);
        }
    };
    // Declared after `runs` and the check, so an early return destroys it first. It is also the
    // context of the exit handlers, so they are disconnected before the process objects go and
    // can't touch dead locals.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, checkNothingFiledEarly);
    poll.start();
    for (DownloadRun& run : runs) {
        run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(withoutProxies());
        run.process->setWorkingDirectory(m_sandbox.home());
        // The exit is seen after the process ended, so anything filed before it shows here.
        QObject::connect(run.process.get(), &QProcess::finished, &poll, [&run, &checkNothingFiledEarly] {
            // The last look has to come before the flag is set, because the check skips runs that
            // have exited.
            checkNothingFiledEarly();
            run.exited = true;
        });
        run.process->start(run.program, run.arguments);
        ASSERT_TRUE(run.process->waitForStarted()) << run.client;
    }
    // qWaitFor processes events while it waits. Blocking on a process instead would stop the
    // server in this same thread, and the downloads would never end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::ranges::all_of(runs, &DownloadRun::exited); }, 60000));
    poll.stop();

    for (const DownloadRun& run : runs) {
        SCOPED_TRACE(run.client);
        EXPECT_EQ(run.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process->exitCode(), 0) << run.process->readAllStandardError().toStdString();
        // Exactly one full body per name: a retry that ran to its end would make it two, a broken
        // transfer zero.
        EXPECT_EQ(server.completedResponses(run.fileName), 1);
        EXPECT_EQ(run.prematureMoves.join(u", "_s).toStdString(), "") << "filed while the client was still writing";
    }

    const QString day = dayFolder();
    // Both halves matter: a file that was copied but still lies in Downloads doesn't count as
    // filed.
    const auto allFiled = [&] {
        return std::ranges::all_of(runs, [&](const DownloadRun& run) {
            return QFileInfo::exists(day + u'/' + run.fileName) && !QFileInfo::exists(downloads + u'/' + run.fileName);
        });
    };
    ASSERT_TRUE(QTest::qWaitFor(allFiled, 30000)) << filesBelow(downloads).join(u", "_s).toStdString();

    const QString dayName = QFileInfo(day).fileName();
    QStringList expectedFiles{u"earlier-notes.txt"_s};
    for (const DownloadRun& run : runs) {
        SCOPED_TRACE(run.client);
        expectedFiles.append(dayName + u'/' + run.fileName);
        // The expected digest is computed anew from the name, so a truncated file and one holding
        // another client's content both fail.
        EXPECT_EQ(
            sha256Of(day + u'/' + run.fileName),
            QCryptographicHash::hash(SlowHttpServer::contentFor(run.fileName, downloadSize), QCryptographicHash::Sha256)
                .toHex());
    }
    // `filesBelow` sorts its result, so the expectation has to be in the same order.
    expectedFiles.sort();
    // Nothing lost, nothing left half-written, nothing extra.
    EXPECT_EQ(filesBelow(downloads).join(u", "_s).toStdString(), expectedFiles.join(u", "_s).toStdString());
    // What was there before the instance started stays as it was.
    EXPECT_EQ(QFileInfo(earlier).lastModified(), earlierModified);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "was here before Quorvel started\n");

    const auto history = readHistoryRows(m_sandbox.dataHome() + u"/com.tessmark.Quorvel/quorvel-history.sqlite"_s);
    ASSERT_TRUE(history) << history.error().toStdString();
    for (const DownloadRun& run : runs) {
        SCOPED_TRACE(run.client);
        QList<HistoryRow> rowsOfFile;
        std::ranges::copy_if(*history, std::back_inserter(rowsOfFile),
                             [&](const HistoryRow& row) { return row.fileName == run.fileName; });
        // Has to be fatal, since `front()` below needs a row. Two rows would mean the file was
        // recorded twice.
        ASSERT_EQ(rowsOfFile.size(), 1);
        EXPECT_TRUE(rowsOfFile.front().succeeded);
        EXPECT_EQ(rowsOfFile.front().sourcePath, downloads + u'/' + run.fileName);
        EXPECT_EQ(rowsOfFile.front().destinationPath, day + u'/' + run.fileName);
    }
    // Neither the baseline file nor a temporary name may appear, not even as a failed attempt.
    EXPECT_FALSE(std::ranges::any_of(*history, [](const HistoryRow& row) {
        return row.fileName == u"earlier-notes.txt"_s || row.fileName.endsWith(u".part"_s);
    }));

    // Stopping is part of the test: the instance must end within ten seconds of the request with
    // exit code 0. TearDown then finds it not running.
    m_instance->terminate();
    ASSERT_TRUE(m_instance->waitForFinished(10000));
    EXPECT_EQ(m_instance->exitCode(), 0);
}
