#pragma once

#include "app/ExitCode.h"
#include "app/RuntimeFolder.h"
#include "app/SetupFolderChoice.h"
#include "app/ShellCommand.h"
#include "app/ShellControllerFactory.h"

#include <QCoroTask>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <optional>

class QTextStream;

namespace quorvel {

// Carries out the verbs that act on the running instance: setup, pause, resume, status and settings. They
// are sent over the control socket; when no instance runs, pause, resume and status end with
// ExitCode::noInstance, while setup claims the instance lock itself and asks a controller of its
// own, so that two processes never work on the stores side by side.
class InstanceCommandRunner
{
public:
    InstanceCommandRunner(RuntimeFolder folder, SetupFolderChoice folderChoice, ShellControllerFactory localController,
                          QTextStream& out, QTextStream& err);

    // Waits for the instance's answer: these timeouts only end a wait for an instance that hangs.
    void setTimeouts(std::chrono::milliseconds command, std::chrono::milliseconds setup);
    // Asks the user a yes/no question on the terminal; none when there is no terminal to ask on.
    using Confirmation = std::function<std::optional<bool>(const QString& question)>;
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }

    [[nodiscard]] static QString deepOrganizationQuestion();

    // Prints the answer (or the reason there is none) and returns the exit code. A setup done here
    // needs the event loop; everything else completes without suspending.
    [[nodiscard]] QCoro::Task<ExitCode> run(ShellCommand command);
    // Like run(), but when no instance runs nothing is printed and the result is empty: the caller
    // may become the instance itself (open-today).
    [[nodiscard]] QCoro::Task<std::optional<ExitCode>> forward(ShellCommand command);

private:
    QCoro::Task<ExitCode> runSetup(ShellCommand command);
    // None when an instance started meanwhile and holds the lock.
    QCoro::Task<std::optional<ExitCode>> setupWithoutInstance(QJsonObject request);
    // organize and explain: by the running instance, else by a controller of this process.
    QCoro::Task<ExitCode> runHereOrThere(ShellCommand command);
    // None when an instance started meanwhile and holds the lock.
    QCoro::Task<std::optional<ExitCode>> runWithoutInstance(QJsonObject request, ShellCommand command);
    [[nodiscard]] std::optional<ExitCode> refuseUnconfirmedDeepRun(const ShellCommand& command);
    // settings: by the running instance, else in the preferences while holding the instance lock.
    ExitCode runSettings(const ShellCommand& command);
    ExitCode changeStoredSettings(const ShellCommand& command);
    void printSettings(const QJsonObject& answer, const ShellCommand& command);
    void printStatus(const QJsonObject& answer);
    ExitCode report(const QJsonObject& answer, const ShellCommand& command);
    ExitCode fail(const QString& message, ExitCode code = ExitCode::failure);

    RuntimeFolder m_folder;
    SetupFolderChoice m_folderChoice;
    ShellControllerFactory m_localController;
    QTextStream& m_out;
    QTextStream& m_err;
    std::chrono::milliseconds m_commandTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds m_setupTimeout{std::chrono::minutes(5)};
    Confirmation m_confirmation;
};

} // namespace quorvel
