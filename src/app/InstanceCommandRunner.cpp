#include "app/InstanceCommandRunner.h"

#include "app/ControlClient.h"
#include "app/ControlProtocol.h"
#include "app/InstanceLock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

namespace {

QJsonObject requestFor(const ShellCommand& command)
{
    switch (command.verb) {
    case ShellCommand::Verb::pause:
        return {{ControlProtocol::commandKey, ControlProtocol::pauseCommand}};
    case ShellCommand::Verb::resume:
        return {{ControlProtocol::commandKey, ControlProtocol::resumeCommand}};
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
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("null");
}

} // namespace

InstanceCommandRunner::InstanceCommandRunner(RuntimeFolder folder, SetupFolderChoice folderChoice,
                                             ShellControllerFactory localController, QTextStream& out, QTextStream& err)
    : m_folder(std::move(folder)), m_folderChoice(std::move(folderChoice)),
      m_localController(std::move(localController)), m_out(out), m_err(err)
{
}

void InstanceCommandRunner::setTimeouts(std::chrono::milliseconds command, std::chrono::milliseconds setup)
{
    m_commandTimeout = command;
    m_setupTimeout = setup;
}

QCoro::Task<ExitCode> InstanceCommandRunner::run(ShellCommand command)
{
    if (command.verb == ShellCommand::Verb::setup)
        co_return co_await runSetup(std::move(command));

    const ControlClient client(m_folder.controlSocketPath(), m_commandTimeout);
    const auto answer = client.send(requestFor(command));
    if (!answer) {
        const bool none = answer.error().kind == ControlClientError::Kind::noInstance;
        co_return fail(answer.error().description(), none ? ExitCode::noInstance : ExitCode::failure);
    }
    co_return report(*answer, command);
}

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
        if (round == 0) {
            const std::optional<ExitCode> done = co_await setupWithoutInstance(request);
            if (done)
                co_return *done;
        }
    }
    co_return fail(QStringLiteral("Quorvel is starting; run 'quorvel setup' again in a moment."));
}

QCoro::Task<std::optional<ExitCode>> InstanceCommandRunner::setupWithoutInstance(QJsonObject request)
{
    auto lock = InstanceLock::acquire(m_folder);
    if (!lock) {
        if (lock.error().kind == InstanceLockError::Kind::alreadyRunning)
            co_return std::nullopt;
        co_return fail(lock.error().description());
    }
    const std::unique_ptr<ShellController> controller = m_localController();
    co_await controller->start();
    QJsonObject answer;
    try {
        answer = co_await controller->handle(std::move(request));
    } catch (const std::exception& exception) {
        answer = ControlProtocol::failure(QString::fromUtf8(exception.what()));
    }
    controller->stop();
    ShellCommand setup;
    setup.verb = ShellCommand::Verb::setup;
    co_return report(answer, setup);
}

ExitCode InstanceCommandRunner::report(const QJsonObject& answer, const ShellCommand& command)
{
    if (!answer.value(ControlProtocol::okKey).toBool())
        return fail(answer.value(ControlProtocol::errorKey).toString());

    if (command.verb == ShellCommand::Verb::status) {
        if (command.json) {
            m_out << QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)) << '\n';
        } else {
            for (auto field = answer.constBegin(); field != answer.constEnd(); ++field) {
                if (field.key() != ControlProtocol::okKey)
                    m_out << field.key() << ": " << displayed(field.value()) << '\n';
            }
        }
    } else if (const QJsonValue message = answer.value(ControlProtocol::messageKey); message.isString()) {
        m_out << message.toString() << '\n';
    }
    m_out.flush();
    return ExitCode::success;
}

ExitCode InstanceCommandRunner::fail(const QString& message, ExitCode code)
{
    m_err << "quorvel: " << message << '\n';
    m_err.flush();
    return code;
}

} // namespace quorvel
