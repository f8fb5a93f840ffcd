/*
 * Builds the temporary folders, starts the program with an environment that points into them, and
 * gathers its output. run() is start() followed by a wait for the end; a test that needs a process
 * to stay alive calls start() and then waitForOutput(). The sandbox must outlive the processes it
 * starts, since its folder is deleted with it.
 */
#include "ProgramSandbox.h"

#include <QDir>
#include <QTest>

namespace quorvel::test {

// The canonical path has symbolic links resolved, so paths built from it compare equal to those a
// program reports after resolving them. m_directory must stay declared before m_base and m_home,
// which are computed from it in that order.
ProgramSandbox::ProgramSandbox()
    : m_base(QDir(m_directory.path()).canonicalPath()), m_home(m_base + QStringLiteral("/home"))
{
    for (const QString& folder :
         {QStringLiteral("home/Downloads"), QStringLiteral("run"), QStringLiteral("config"), QStringLiteral("data")})
        QDir(m_base).mkpath(folder);
}

std::unique_ptr<QProcess> ProgramSandbox::start(const QStringList& arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_base + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    // The programs run headless and show no window, also when the tests run on a desktop.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Inserted last so that a test's own value wins, even over the sandbox's: XDG_RUNTIME_DIR set
    // to "run" replaces the folder inserted above.
    environment.insert(m_extraEnvironment);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_home);
    process->start(QStringLiteral(QUORVEL_BINARY), arguments);
    // Started means only that the process exists. Whether it is ready to serve shows in its
    // output.
    process->waitForStarted();
    return process;
}

ProgramSandbox::Finished ProgramSandbox::run(const QStringList& arguments) const
{
    const std::unique_ptr<QProcess> process = start(arguments);
    // After 60 seconds the program is killed and the default result returned, with exit code -1
    // and no output.
    if (!QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 60000)) {
        process->kill();
        process->waitForFinished();
        return {};
    }
    // A crash has no exit code of its own and is reported as -1, so it cannot pass for one of the
    // program's codes.
    return Finished{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                    QString::fromUtf8(process->readAllStandardOutput()),
                    QString::fromUtf8(process->readAllStandardError())};
}

bool waitForOutput(QProcess& process, QString& collected, const QString& text)
{
    // Output arrives in pieces, so each is appended and the whole is searched; a text split
    // between two reads is still found. What was read stays in `collected`, and passing the same
    // string again also finds a line that came along with an earlier one. Gives up after 30
    // seconds.
    return QTest::qWaitFor(
        [&] {
            collected += QString::fromUtf8(process.readAllStandardOutput());
            return collected.contains(text);
        },
        30000);
}

} // namespace quorvel::test
