/*
 * Carries a parsed shell command to the running instance over the control socket and turns the
 * JSON answer into terminal text and an exit code. run() picks the path by verb: setup, organize
 * and explain fall back to a controller built in this process, settings falls back to the stored
 * preferences, and the remaining verbs end with noInstance when nobody answers. Each fallback
 * takes the instance lock before it does any work and hands the case back when another process
 * holds it. Whichever path was taken, answers are printed by report() and errors by fail(), on the
 * two streams given to the constructor.
 */
#include "app/InstanceCommandRunner.h"

#include "app/ControlClient.h"
#include "app/ControlProtocol.h"
#include "app/DeepOrganizationAlert.h"
#include "app/InstanceLock.h"
#include "app/StoredSettingSwitches.h"
#include "platform/TerminalOutput.h"
#include "services/LoginItemService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>
#include <QTextStream>

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

namespace {

// Builds the request for the verbs other than setup, whose request runSetup() puts together around
// the chosen folder. A verb without a case of its own becomes a status request, so a new verb that
// should do something else needs a case here.
QJsonObject requestFor(const ShellCommand& command)
{
    switch (command.verb) {
    case ShellCommand::Verb::pause:
        return {{ControlProtocol::commandKey, ControlProtocol::pauseCommand}};
    case ShellCommand::Verb::resume:
        return {{ControlProtocol::commandKey, ControlProtocol::resumeCommand}};
    case ShellCommand::Verb::explain:
        // The instance runs elsewhere: a relative path means the one seen from here.
        return {{ControlProtocol::commandKey, ControlProtocol::explainCommand},
                {ControlProtocol::pathKey, QFileInfo(command.path.value_or(QString())).absoluteFilePath()}};
    case ShellCommand::Verb::organize:
        return {{ControlProtocol::commandKey, ControlProtocol::organizeCommand},
                {ControlProtocol::deepKey, command.deep},
                {ControlProtocol::dryRunKey, command.dryRun}};
    case ShellCommand::Verb::undo: {
        QJsonObject request{{ControlProtocol::commandKey, ControlProtocol::undoCommand},
                            {ControlProtocol::dryRunKey, command.dryRun}};
        // A record ID wins over the batch flag, so the request never carries both. With neither
        // set, only the command and the dry-run flag are sent.
        if (command.recordID)
            request.insert(ControlProtocol::recordIDKey, *command.recordID);
        else if (command.undoBatch)
            request.insert(ControlProtocol::batchKey, true);
        return request;
    }
    case ShellCommand::Verb::settings: {
        QJsonObject request{{ControlProtocol::commandKey, ControlProtocol::settingsCommand}};
        // A change needs both the setting and its value. A setting alone is sent as a plain read,
        // and printSettings() narrows the output to it afterwards.
        if (command.setting && command.settingValue) {
            request.insert(ControlProtocol::keyKey, settingSwitchName(*command.setting));
            request.insert(ControlProtocol::valueKey, *command.settingValue);
        }
        return request;
    }
    case ShellCommand::Verb::openToday: {
        QJsonObject request{{ControlProtocol::commandKey, ControlProtocol::openTodayCommand}};
        if (command.displayID)
            request.insert(ControlProtocol::displayIDKey, *command.displayID);
        return request;
    }
    default:
        return {{ControlProtocol::commandKey, ControlProtocol::statusCommand}};
    }
}

// Gives printStatus() the text for one field. Objects and arrays become compact JSON so that a
// field stays on one line; null and undefined values both fall through to "null".
QString displayed(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        // Counts arrive as JSON numbers, which are doubles: whole ones print as whole numbers.
        const double number = value.toDouble();
        constexpr double largestExactInteger = 9007199254740992.0; // 2^53
        // Up to 2^53 a double holds each whole number exactly, and the cast to qint64 stays in
        // range. So 42.0 prints as 42, 0.5 fails the trunc test, and 1e300 is whole but too large;
        // the last two go to the general format below.
        if (std::trunc(number) == number && std::abs(number) <= largestExactInteger)
            return QString::number(qint64(number));
        // The shortest form has just enough digits to read back as the same double, so 0.1 prints
        // as 0.1 and not with a tail of rounding digits.
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return QStringLiteral("null");
}

} // namespace

// The streams are kept as references and must outlive the runner. The controller factory is only
// stored here; runWithoutInstance() calls it once it holds the lock.
InstanceCommandRunner::InstanceCommandRunner(RuntimeFolder folder, SetupFolderChoice folderChoice,
                                             ShellControllerFactory localController, QTextStream& out, QTextStream& err)
    : m_folder(std::move(folder)), m_folderChoice(std::move(folderChoice)),
      m_localController(std::move(localController)), m_out(out), m_err(err)
{
}

// The setup timeout also covers real organize runs, see runHereOrThere(). Clients are created per
// command, so new values apply from the next command on.
void InstanceCommandRunner::setTimeouts(std::chrono::milliseconds command, std::chrono::milliseconds setup)
{
    m_commandTimeout = command;
    m_setupTimeout = setup;
}

QString InstanceCommandRunner::deepOrganizationQuestion()
{
    return DeepOrganizationAlert::warningText() + u'\n' + DeepOrganizationAlert::warningDetail();
}

QCoro::Task<ExitCode> InstanceCommandRunner::run(ShellCommand command)
{
    // Setup has to branch off before the general path, because requestFor() has no case for it and
    // would ask for the status instead.
    if (command.verb == ShellCommand::Verb::setup)
        co_return co_await runSetup(std::move(command));
    if (command.verb == ShellCommand::Verb::organize || command.verb == ShellCommand::Verb::explain)
        co_return co_await runHereOrThere(std::move(command));
    // Settings need no controller and nothing is awaited for them, so this is an ordinary call
    // inside the coroutine.
    if (command.verb == ShellCommand::Verb::settings)
        co_return runSettings(command);

    const ControlClient client(m_folder.controlSocketPath(), m_commandTimeout);
    const auto answer = client.send(requestFor(command));
    if (!answer) {
        // Only a missing instance gets its own exit code; any other client error, with an instance
        // possibly there, ends as a plain failure.
        const bool none = answer.error().kind == ControlClientError::Kind::noInstance;
        co_return fail(answer.error().description(), none ? ExitCode::noInstance : ExitCode::failure);
    }
    co_return report(*answer, command);
}

// Makes a single attempt without the dispatch of run(), so there is no deep-run question and no
// local fallback. An instance that is there but fails still counts as handled: the error is
// printed and a code returned, which keeps the caller from taking over as the instance.
QCoro::Task<std::optional<ExitCode>> InstanceCommandRunner::forward(ShellCommand command)
{
    const ControlClient client(m_folder.controlSocketPath(), m_commandTimeout);
    const auto answer = client.send(requestFor(command));
    if (!answer) {
        if (answer.error().kind == ControlClientError::Kind::noInstance)
            co_return std::nullopt;
        co_return fail(answer.error().description());
    }
    co_return report(*answer, command);
}

QCoro::Task<ExitCode> InstanceCommandRunner::runSetup(ShellCommand command)
{
    // The folder is settled in this process first, so a refused choice ends the command before an
    // instance is contacted or the lock is taken.
    const auto folder = m_folderChoice.choose(command.folder);
    if (!folder)
        co_return fail(folder.error());
    const QJsonObject request{{ControlProtocol::commandKey, ControlProtocol::setupCommand},
                              {ControlProtocol::folderKey, *folder},
                              {ControlProtocol::organizeExistingKey, command.organizeExisting},
                              {ControlProtocol::launchAtLoginKey, command.launchAtLogin}};

    const ControlClient client(m_folder.controlSocketPath(), m_setupTimeout);
    // Two rounds: an instance may start between finding none and claiming the lock.
    for (int round = 0; round < 2; ++round) {
        const auto answer = client.send(request);
        if (answer)
            co_return report(*answer, command);
        if (answer.error().kind != ControlClientError::Kind::noInstance)
            co_return fail(answer.error().description());
        // Only the first round tries to do the work here. An empty result means another process
        // held the lock, so the second round asks that process over the socket. If it still does
        // not answer, the loop ends and the user is told to try again.
        if (round == 0) {
            const std::optional<ExitCode> done = co_await setupWithoutInstance(request);
            if (done)
                co_return *done;
        }
    }
    co_return fail(QCoreApplication::translate("InstanceCommandRunner",
                                               "Quorvel is starting; run 'quorvel setup' again in a moment."));
}

QCoro::Task<std::optional<ExitCode>> InstanceCommandRunner::setupWithoutInstance(QJsonObject request)
{
    // Only the verb is filled in, since the request already carries the folder and the flags. The
    // command is needed further on just to choose how the controller starts and how the answer is
    // printed.
    ShellCommand setup;
    setup.verb = ShellCommand::Verb::setup;
    co_return co_await runWithoutInstance(std::move(request), std::move(setup));
}

// An empty result means the run may go on; a code means it was refused and the reason has been
// printed.
std::optional<ExitCode> InstanceCommandRunner::refuseUnconfirmedDeepRun(const ShellCommand& command)
{
    if (command.verb != ShellCommand::Verb::organize || !command.deep || command.dryRun || command.yes)
        return std::nullopt;
    // A missing callback and a callback that returns nothing are treated alike: nobody could be
    // asked, which is a usage error. An answered no is an ordinary failure. The explicit empty
    // optional gives both branches of the conditional the same type.
    const std::optional<bool> confirmed =
        m_confirmation ? m_confirmation(deepOrganizationQuestion()) : std::optional<bool>();
    if (!confirmed)
        return fail(QCoreApplication::translate(
                        "InstanceCommandRunner",
                        "a deep run moves the files inside your folders and needs a confirmation: run it "
                        "on a terminal, or add --yes"),
                    ExitCode::usageError);
    if (!*confirmed)
        return fail(
            QCoreApplication::translate("InstanceCommandRunner", "deep organisation cancelled; nothing was moved."));
    return std::nullopt;
}

QCoro::Task<ExitCode> InstanceCommandRunner::runHereOrThere(ShellCommand command)
{
    // The question comes before the request because the request has no field for the confirmation:
    // once it is sent, the receiver cannot tell whether the user agreed.
    if (const auto refused = refuseUnconfirmedDeepRun(command))
        co_return *refused;
    const QJsonObject request = requestFor(command);
    // A real run may wait for files to become final; only a dry run or an explanation is quick.
    const bool quick = command.verb == ShellCommand::Verb::explain || command.dryRun;
    // Unless setTimeouts() changed them, this is thirty seconds for a quick request and five
    // minutes for a real run.
    const ControlClient client(m_folder.controlSocketPath(), quick ? m_commandTimeout : m_setupTimeout);
    for (int round = 0; round < 2; ++round) {
        const auto answer = client.send(request);
        if (answer)
            co_return report(*answer, command);
        if (answer.error().kind != ControlClientError::Kind::noInstance)
            co_return fail(answer.error().description());
        if (round == 0) {
            // The wait flag goes into a copy, so the request repeated in the second round does not
            // carry it: a running instance lives on after its answer and can finish the filing
            // later.
            QJsonObject local = request;
            // This process ends with the command, so it waits until what it handed over is filed.
            if (command.verb == ShellCommand::Verb::organize && !command.dryRun)
                local.insert(ControlProtocol::waitKey, true);
            const std::optional<ExitCode> done = co_await runWithoutInstance(local, command);
            if (done)
                co_return *done;
        }
    }
    co_return fail(QCoreApplication::translate("InstanceCommandRunner",
                                               "Quorvel is starting; run the command again in a moment."));
}

QCoro::Task<std::optional<ExitCode>> InstanceCommandRunner::runWithoutInstance(QJsonObject request,
                                                                               ShellCommand command)
{
    // Declared before the controller and therefore released after it. Both live in the coroutine
    // frame, so the claim is held across each co_await below.
    auto lock = InstanceLock::acquire(m_folder);
    if (!lock) {
        // Empty tells the caller to try the socket once more. Other lock errors would not go away
        // by asking again, so they end the command.
        if (lock.error().kind == InstanceLockError::Kind::alreadyRunning)
            co_return std::nullopt;
        co_return fail(lock.error().description());
    }
    const std::unique_ptr<ShellController> controller = m_localController();
    // A question about the folder must not set the filing, the migration or the monitors going.
    if (command.verb == ShellCommand::Verb::explain || command.dryRun)
        co_await controller->startForInspection();
    else
        co_await controller->start();
    QJsonObject answer;
    // An exception from handle() is turned into a failure answer, so the controller is still
    // stopped and the user still gets a message through report().
    try {
        answer = co_await controller->handle(std::move(request));
    } catch (const std::exception& exception) {
        answer = ControlProtocol::failure(QString::fromUtf8(exception.what()));
    }
    controller->stop();
    co_return report(answer, command);
}

ExitCode InstanceCommandRunner::runSettings(const ShellCommand& command)
{
    const ControlClient client(m_folder.controlSocketPath(), m_commandTimeout);
    // Two rounds: an instance may start between finding none and claiming the lock.
    for (int round = 0; round < 2; ++round) {
        const auto answer = client.send(requestFor(command));
        if (answer)
            return report(*answer, command);
        if (answer.error().kind != ControlClientError::Kind::noInstance)
            return fail(answer.error().description());
        // Held while the file changes, so no instance starts reading it half-way.
        auto lock = InstanceLock::acquire(m_folder);
        // The claim is released only after the call has returned, so it covers both the writing
        // and the reading back.
        if (lock)
            return changeStoredSettings(command);
        // A held claim means an instance is there after all, and the next round asks it. Unlike in
        // runSetup(), the second round tries the lock too, which covers an instance that quits in
        // between.
        if (lock.error().kind != InstanceLockError::Kind::alreadyRunning)
            return fail(lock.error().description());
    }
    return fail(QCoreApplication::translate("InstanceCommandRunner",
                                            "Quorvel is starting; run the command again in a moment."));
}

// Serves both a change and a plain read, and wraps the result like an instance's answer so that
// report() can print either. The caller must hold the instance lock.
ExitCode InstanceCommandRunner::changeStoredSettings(const ShellCommand& command)
{
    // The file is located by the organization and application names, so both must be set on
    // QCoreApplication before this runs, or a different file is opened.
    QSettings preferences(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                          QCoreApplication::applicationName());
    LoginItemService loginItem;
    StoredSettingSwitches switches(preferences, loginItem);
    if (command.setting && command.settingValue) {
        if (auto stored = switches.setValue(*command.setting, *command.settingValue); !stored)
            return fail(stored.error());
    }
    // Read after the change, so the output shows what is stored now. All switches are collected
    // even when one was named; printSettings() does the narrowing.
    QJsonObject values;
    for (const SettingSwitch setting : allSettingSwitches)
        values.insert(settingSwitchName(setting), switches.value(setting));
    return report(ControlProtocol::success({{ControlProtocol::settingsKey, values}}), command);
}

void InstanceCommandRunner::printSettings(const QJsonObject& answer, const ShellCommand& command)
{
    const QJsonObject values = answer.value(ControlProtocol::settingsKey).toObject();
    // JSON output is the bare settings object, without the message, and is not narrowed to a named
    // setting.
    if (command.json) {
        m_out << QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)) << '\n';
        return;
    }
    if (const QJsonValue message = answer.value(ControlProtocol::messageKey); message.isString())
        m_out << TerminalOutput::printableLines(message.toString()) << '\n';
    // Walks the fixed list and not the answer, so the order is that of the list and unknown keys
    // are ignored. A switch missing from the answer reads as false.
    for (const SettingSwitch setting : allSettingSwitches) {
        if (command.setting && setting != *command.setting)
            continue;
        const QString name = settingSwitchName(setting);
        m_out << name << ": " << settingSwitchWord(values.value(name).toBool()) << '\n';
    }
}

void InstanceCommandRunner::printStatus(const QJsonObject& answer)
{
    for (auto field = answer.constBegin(); field != answer.constEnd(); ++field) {
        // These three are left out of the plain listing: report() has already checked the ok flag,
        // and the other two get lines of their own below.
        if (field.key() != ControlProtocol::okKey && field.key() != ControlProtocol::pendingItemsKey &&
            field.key() != ControlProtocol::canTellOpenFilesKey)
            m_out << TerminalOutput::printable(field.key()) << ": "
                  << TerminalOutput::printable(displayed(field.value())) << '\n';
    }
    const QJsonArray pending = answer.value(ControlProtocol::pendingItemsKey).toArray();
    for (const QJsonValue& item : pending) {
        const QJsonObject entry = item.toObject();
        m_out << "pending: " << TerminalOutput::printable(entry.value(QStringLiteral("path")).toString()) << " — "
              << TerminalOutput::printable(entry.value(QStringLiteral("waitingReason")).toString()) << '\n';
    }
    // The contains() test matters because toBool() gives false for an absent field, which would
    // print the note for an answer that says nothing about open files.
    if (answer.contains(ControlProtocol::canTellOpenFilesKey) &&
        !answer.value(ControlProtocol::canTellOpenFilesKey).toBool())
        m_out << QCoreApplication::translate("InstanceCommandRunner",
                                             "note: this system refuses the write-lease probe, so a file still open "
                                             "in another program cannot be told apart from a finished one; only size, "
                                             "time and advisory locks are checked")
              << '\n';
}

ExitCode InstanceCommandRunner::report(const QJsonObject& answer, const ShellCommand& command)
{
    // A missing or non-boolean ok field also reads as false, so a malformed answer ends as a
    // failure and not as a silent success.
    if (!answer.value(ControlProtocol::okKey).toBool())
        return fail(answer.value(ControlProtocol::errorKey).toString());

    if (command.verb == ShellCommand::Verb::settings) {
        printSettings(answer, command);
    } else if (command.verb == ShellCommand::Verb::status) {
        // The JSON form prints the answer whole, including the fields printStatus() leaves out or
        // rewords.
        if (command.json) {
            m_out << QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)) << '\n';
        } else {
            printStatus(answer);
        }
    } else if (const QJsonValue message = answer.value(ControlProtocol::messageKey); message.isString()) {
        // An explanation is one line about one item; other messages may list one item a line.
        m_out << (command.verb == ShellCommand::Verb::explain ? TerminalOutput::printable(message.toString())
                                                              : TerminalOutput::printableLines(message.toString()))
              << '\n';
    }
    // QTextStream buffers its output; flushing here gets the text out before the caller acts on
    // the exit code.
    m_out.flush();
    return ExitCode::success;
}

// Returns the code it was given, so a caller can print the reason and leave in one statement.
ExitCode InstanceCommandRunner::fail(const QString& message, ExitCode code)
{
    m_err << "quorvel: " << TerminalOutput::printableLines(message) << '\n';
    m_err.flush();
    return code;
}

} // namespace quorvel
