/*
 * Answers control requests with no organiser behind them: status returns fixed facts, the commands
 * that need an organiser are refused, and other names are reported as unknown. start() sets the
 * status message, which is empty until then, and notifies the observers registered so far.
 */
#include "app/PlaceholderController.h"

#include "app/ControlProtocol.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

QString unavailableText()
{
    return QStringLiteral("The organiser is not part of this build yet: no folder is watched and nothing is moved.");
}

} // namespace

QCoro::Task<> PlaceholderController::start()
{
    m_statusMessage = unavailableText();
    for (const Observer& observer : m_observers) {
        // The pointer turns null when the context object is destroyed, which keeps its callback
        // from running afterwards.
        if (observer.context)
            observer.changed();
    }
    // Nothing is awaited; this statement makes the function a coroutine, as its return type
    // requires.
    co_return;
}

void PlaceholderController::observeStatus(QObject* context, std::function<void()> changed)
{
    m_observers.push_back({context, std::move(changed)});
}

QCoro::Task<QJsonObject> PlaceholderController::handle(QJsonObject request)
{
    const QString command = ControlProtocol::commandOf(request).value_or(QString());
    if (command == ControlProtocol::statusCommand) {
        co_return ControlProtocol::success({{QStringLiteral("state"), QStringLiteral("organizerUnavailable")},
                                            {QStringLiteral("hasFolderAccess"), false},
                                            {QStringLiteral("version"), QStringLiteral(QUORVEL_VERSION)},
                                            {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                                            {ControlProtocol::messageKey, unavailableText()}});
    }
    if (command == ControlProtocol::pauseCommand || command == ControlProtocol::resumeCommand ||
        command == ControlProtocol::setupCommand)
        co_return ControlProtocol::failure(unavailableText() + QStringLiteral(" Nothing was changed."));
    co_return ControlProtocol::failure(QStringLiteral("Unknown command '%1'.").arg(command));
}

} // namespace quorvel
