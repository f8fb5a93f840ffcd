#include "app/CommandLine.h"
#include "app/ControlProtocol.h"
#include "app/ExitCode.h"
#include "app/HeadlessSession.h"
#include "app/InstanceCommandRunner.h"
#include "app/LibraryCommandRunner.h"
#include "app/QuorvelShellController.h"
#include "app/RuntimeFolder.h"
#include "app/SetupFolderChoice.h"
#include "platform/ProcessDescriptorLimit.h"
#include "platform/TerminalInput.h"
#include "platform/TerminalOutput.h"
#include "platform/TerminationSignalNotifier.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonObject>
#include <QTextStream>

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

int runInstance(QCoreApplication& app, const RuntimeFolder& folder, const ShellCommand& command, QTextStream& out,
                QTextStream& err, const std::optional<QJsonObject>& firstRequest = std::nullopt)
{
    // There is no tray application yet, so every run is headless for now.
    if (!command.headless)
        out << "The tray icon is not available yet; running headless.\n";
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

} // namespace

int main(int argc, char* argv[])
{
    // Process-wide and before anything opens descriptors: a held extracted folder alone can need
    // more than the soft limit of 1,024 that sessions usually start programs with.
    static_cast<void>(ProcessDescriptorLimit::raiseSoftLimitToHardLimit());

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tessmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto command = CommandLine::parse(QCoreApplication::arguments());
    if (!command) {
        err << "quorvel: " << command.error() << "\nTry 'quorvel --help'.\n";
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
        return runtime ? runInstance(app, *runtime, *command, out, err) : int(ExitCode::failure);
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
        QJsonObject request{{ControlProtocol::commandKey, ControlProtocol::openTodayCommand}};
        if (command->displayID)
            request.insert(ControlProtocol::displayIDKey, *command->displayID);
        return runInstance(app, *runtime, *command, out, err, request);
    }
    }
    const std::optional<RuntimeFolder> runtime = folder();
    if (!runtime)
        return int(ExitCode::failure);
    InstanceCommandRunner runner(*runtime, SetupFolderChoice::forCurrentUser(), &makeController, out, err);
    runner.setConfirmation([&out](const QString& question) { return askOnTerminal(question, out); });
    return int(QCoro::waitFor(runner.run(*command)));
}
