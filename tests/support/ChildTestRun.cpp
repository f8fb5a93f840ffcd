/*
 * Starts the running test program again with a filter for one test and gathers what it prints. An
 * environment variable carries the test's name, by which the child knows its role. Reports travel
 * as marked lines on standard output, which the parent picks out of the captured text.
 */
#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>

namespace quorvel::test {
namespace {

const char* const childMarker = "QUORVEL_CHILD_TEST";
const QByteArray reportPrefix = QByteArrayLiteral("@child-report ");

// Has the suite.name form that the test filter takes, and is empty outside a running test.
QString currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name()) : QString();
}

// Safe between fork and exec: no allocation.
bool writeWhole(const char* path, const char* text, qsizetype size)
{
    const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // The kernel wants an ID map in a single write, so a short write is a failure and is not
    // continued.
    const bool written = ::write(descriptor, text, size_t(size)) == size;
    ::close(descriptor);
    return written;
}

} // namespace

ChildTestRun::ChildTestRun(const QString& testName, const QHash<QString, QString>& environment, const ChildSetup& setup)
{
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        childEnvironment.insert(it.key(), it.value());
    // Inserted last, so no entry from the caller can replace it.
    childEnvironment.insert(QString::fromLatin1(childMarker), testName);

    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (setup)
        child.setChildProcessModifier(setup);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    // A bound, so a stuck child fails the test instead of hanging it.
    if (!child.waitForFinished(60'000)) {
        // The exit code stays -1 here and after a crash, so such a run counts neither as passed
        // nor as unavailable.
        child.kill();
        child.waitForFinished();
        m_output = child.readAll() + "\n(child did not finish)";
        return;
    }
    m_output = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit)
        m_exitCode = child.exitCode();
}

// Exit code 0 is not enough: a filter that matches nothing, or a skipped test, also ends with 0.
bool ChildTestRun::passed() const
{
    return m_exitCode == 0 && m_output.contains("[  PASSED  ] 1 test.") && !m_output.contains("[  SKIPPED ]");
}

QStringList ChildTestRun::reported(const QString& key) const
{
    // The '=' keeps key "size" from matching "sizes". A value ends at its first line break.
    const QByteArray keyPrefix = reportPrefix + key.toUtf8() + '=';
    QStringList values;
    for (const QByteArray& line : m_output.split('\n')) {
        if (line.startsWith(keyPrefix))
            values.append(QString::fromUtf8(line.sliced(keyPrefix.size())));
    }
    return values;
}

bool isChildRun()
{
    const QString name = qEnvironmentVariable(childMarker);
    return !name.isEmpty() && name == currentTestName();
}

QString childParameter(const char* name)
{
    return qEnvironmentVariable(name);
}

void reportToParent(const QString& key, const QString& value)
{
    std::fputs((reportPrefix + key.toUtf8() + '=' + value.toUtf8() + '\n').constData(), stdout);
    // Output to a pipe is buffered, so a later crash would lose the report without this.
    std::fflush(stdout);
}

ChildTestRun::ChildSetup privateMountNamespace()
{
    // Built before the fork: the child may only copy bytes.
    const QByteArray userMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray groupMap = "0 " + QByteArray::number(::getgid()) + " 1";
    // The maps are captured by value because the setup runs after this function has returned. For
    // user 1000 the map is "0 1000 1": root inside is that one user outside.
    return [userMap, groupMap] {
        // The order matters: the namespaces must exist first, an unprivileged process must deny
        // setgroups before writing the group map, and the mount change needs the rights gained
        // inside. The first failure ends the child.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeWhole("/proc/self/setgroups", "deny", 4) ||
            !writeWhole("/proc/self/uid_map", userMap.constData(), userMap.size()) ||
            !writeWhole("/proc/self/gid_map", groupMap.constData(), groupMap.size()) ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(ChildTestRun::unavailableExitCode);
    };
}

} // namespace quorvel::test
