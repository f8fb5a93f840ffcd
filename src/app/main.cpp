#include "app/CommandLine.h"
#include "app/ControlProtocol.h"
#include "app/DisplayAvailability.h"
#include "app/ExitCode.h"
#include "app/HeadlessSession.h"
#include "app/InstanceCommandRunner.h"
#include "app/LibraryCommandRunner.h"
#include "app/QuorvelApp.h"
#include "app/QuorvelShellController.h"
#include "app/RuntimeFolder.h"
#include "app/SetupFolderChoice.h"
#include "controller/QuorvelController.h"
#include "platform/ProcessDescriptorLimit.h"
#include "platform/QuorvelTranslations.h"
#include "platform/TerminalInput.h"
#include "platform/TerminalOutput.h"
#include "platform/TerminationSignalNotifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

using namespace quorvel;

namespace {

// Called once this process holds the instance lock, so only one process ever opens the stores.
std::unique_ptr<ShellController> makeController()
{
    return std::make_unique<QuorvelShellController>();
}

// Yes only for "y" or "yes"; none without a terminal on the standard input.
std::optional<bool> askOnTerminal(const QString& question, QTextStream& out)
{
    if (!TerminalInput::isTerminal())
        return std::nullopt;
    out << question << " [y/N] ";
    out.flush();
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QStringLiteral("y") || answer == QStringLiteral("yes");
}

int runInstance(QCoreApplication& app, const RuntimeFolder& folder, QTextStream& out, QTextStream& err,
                const std::optional<QJsonObject>& firstRequest = std::nullopt)
{
    const TerminationSignalNotifier termination;
    HeadlessSession session(folder, &makeController, out);
    QObject::connect(&termination, &TerminationSignalNotifier::terminationRequested, &session, &HeadlessSession::stop);
    QObject::connect(&session, &HeadlessSession::finished, &app, [] { QCoreApplication::exit(0); });
    if (auto started = session.start(); !started) {
        err << "quorvel: " << TerminalOutput::printableLines(started.error()) << '\n';
        return int(ExitCode::failure);
    }
    if (firstRequest)
        session.handleRequest(*firstRequest);
    return app.exec();
}

// At login the tray may appear a moment after the programs that start with the session; only when
// it has not appeared by then does the panel become an ordinary window.
bool waitForSystemTray(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    while (!QSystemTrayIcon::isSystemTrayAvailable() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The desktop's face of the instance: tray icon, panel and windows over the same controller,
// socket and lock as the headless run.
int runDesktopInstance(QApplication& app, const RuntimeFolder& folder, const ShellCommand& command, QTextStream& err,
                       const std::optional<QuorvelExternalAction>& firstAction = std::nullopt)
{
    const QuorvelApp::Options options{.windowed = command.windowed,
                                      .trayAvailable = waitForSystemTray(std::chrono::seconds(3))};
    // With a tray the process outlives its windows; without one, closing them ends it.
    QApplication::setQuitOnLastWindowClosed(!options.trayAvailable);
    // Same file as the headless controller's preferences; it outlives the controller.
    QSettings preferences(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                          QCoreApplication::applicationName());
    const auto makeDesktopController = [&preferences](FolderChooser& folders, SaveFileChooser& saveFiles) {
        QuorvelControllerDependencies dependencies;
        dependencies.preferences = &preferences;
        dependencies.folderChooser = &folders;
        dependencies.saveFileChooser = &saveFiles;
        return std::make_unique<QuorvelController>(std::move(dependencies));
    };
    const TerminationSignalNotifier termination;
    QuorvelApp shell(folder, makeDesktopController, options);
    // Not quit(): that first asks every window to close, and the first-run welcome refuses.
    QObject::connect(&termination, &TerminationSignalNotifier::terminationRequested, &app,
                     [] { QCoreApplication::exit(0); });
    if (auto started = shell.start(); !started) {
        err << "quorvel: " << TerminalOutput::printableLines(started.error()) << '\n';
        return int(ExitCode::failure);
    }
    if (firstAction)
        shell.receiveExternalActions({*firstAction});
    return app.exec();
}

// The tray application needs a display; without one (or when asked) the run is headless.
bool runsOnDesktop(const ShellCommand& command)
{
    const bool becomesInstance =
        command.verb == ShellCommand::Verb::run || command.verb == ShellCommand::Verb::openToday;
    return becomesInstance && !command.headless &&
           DisplayAvailability::hasDisplay(QProcessEnvironment::systemEnvironment());
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // Process-wide and before anything opens descriptors: a held extracted folder alone can need
    // more than the soft limit of 1,024 that sessions usually start programs with.
    static_cast<void>(ProcessDescriptorLimit::raiseSoftLimitToHardLimit());

    // Read before the application exists, because the command chooses its kind: a headless run and
    // the commands must not need a display.
    const QStringList arguments = argumentsOf(argc, argv);
    const auto firstReading = CommandLine::parse(arguments);
    const bool desktop = firstReading && runsOnDesktop(*firstReading);
    const std::unique_ptr<QCoreApplication> application =
        desktop ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setOrganizationName(QStringLiteral("tessmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    const QuorvelTranslations translations;
    // Read again now that the texts speak the user's language, so a usage error does too.
    const auto command = CommandLine::parse(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!command) {
        err << "quorvel: " << command.error() << '\n' << CommandLine::tr("Try 'quorvel --help'.") << '\n';
        return int(ExitCode::usageError);
    }

    const auto folder = [&]() -> std::optional<RuntimeFolder> {
        auto found = RuntimeFolder::forCurrentUser();
        if (found)
            return std::move(*found);
        err << "quorvel: " << TerminalOutput::printable(found.error()) << '\n';
        return std::nullopt;
    };

    switch (command->verb) {
    case ShellCommand::Verb::help:
        out << CommandLine::helpText();
        return int(ExitCode::success);
    case ShellCommand::Verb::version:
        out << CommandLine::versionText();
        return int(ExitCode::success);
    case ShellCommand::Verb::run: {
        const std::optional<RuntimeFolder> runtime = folder();
        if (!runtime)
            return int(ExitCode::failure);
        if (desktop)
            return runDesktopInstance(static_cast<QApplication&>(app), *runtime, *command, err);
        if (!command->headless)
            out << CommandLine::tr("No display is available; running headless.") << '\n';
        return runInstance(app, *runtime, out, err);
    }
    case ShellCommand::Verb::history:
    case ShellCommand::Verb::files:
    case ShellCommand::Verb::exportHistory:
        return int(LibraryCommandRunner::forCurrentUser(out, err).run(command->library, command->json));
    case ShellCommand::Verb::setup:
    case ShellCommand::Verb::pause:
    case ShellCommand::Verb::resume:
    case ShellCommand::Verb::status:
    case ShellCommand::Verb::explain:
    case ShellCommand::Verb::organize:
    case ShellCommand::Verb::settings:
    case ShellCommand::Verb::undo:
        break;
    case ShellCommand::Verb::openToday: {
        const std::optional<RuntimeFolder> runtime = folder();
        if (!runtime)
            return int(ExitCode::failure);
        // Forwarded to the running instance; without one, this process becomes it and opens the
        // folder once its start has finished.
        InstanceCommandRunner forwarder(*runtime, SetupFolderChoice::forCurrentUser(), &makeController, out, err);
        if (const std::optional<ExitCode> forwarded = QCoro::waitFor(forwarder.forward(*command)))
            return int(*forwarded);
        if (desktop)
            return runDesktopInstance(static_cast<QApplication&>(app), *runtime, *command, err,
                                      QuorvelExternalAction::openTodayFolder(command->displayID));
        QJsonObject request{{ControlProtocol::commandKey, ControlProtocol::openTodayCommand}};
        if (command->displayID)
            request.insert(ControlProtocol::displayIDKey, *command->displayID);
        return runInstance(app, *runtime, out, err, request);
    }
    }
    const std::optional<RuntimeFolder> runtime = folder();
    if (!runtime)
        return int(ExitCode::failure);
    InstanceCommandRunner runner(*runtime, SetupFolderChoice::forCurrentUser(), &makeController, out, err);
    runner.setConfirmation([&out](const QString& question) { return askOnTerminal(question, out); });
    return int(QCoro::waitFor(runner.run(*command)));
}
