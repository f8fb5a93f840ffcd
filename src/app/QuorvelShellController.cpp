#include "app/QuorvelShellController.h"

#include "app/ControlProtocol.h"
#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"

#include <QCoreApplication>
#include <QSettings>

#include <utility>

namespace quorvel {

QuorvelShellController::QuorvelShellController()
    : m_preferences(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QCoreApplication::organizationName(),
                                                QCoreApplication::applicationName()))
{
    QuorvelControllerDependencies dependencies;
    dependencies.preferences = m_preferences.get();
    m_controller = std::make_unique<QuorvelController>(std::move(dependencies));
}

QuorvelShellController::QuorvelShellController(std::unique_ptr<QuorvelController> controller)
    : m_controller(std::move(controller))
{
}

QuorvelShellController::~QuorvelShellController() = default;

QCoro::Task<> QuorvelShellController::start()
{
    co_await m_controller->start();
    m_startFinished = true;
    const QList<QuorvelExternalAction> pending = std::exchange(m_pendingActions, {});
    for (const QuorvelExternalAction& action : pending) {
        auto opening = m_controller->openTodayFolder(action.targetDisplayID());
        co_await opening;
    }
}

void QuorvelShellController::stop()
{
    m_controller->stop();
}

std::optional<QString> QuorvelShellController::statusMessage() const
{
    const QString& message = m_controller->state().statusMessage();
    return message.isEmpty() ? std::nullopt : std::optional(message);
}

bool QuorvelShellController::hasFolderAccess() const
{
    return m_controller->state().hasFolderAccess();
}

void QuorvelShellController::observeStatus(QObject* context, std::function<void()> changed)
{
    const ControllerState* state = &m_controller->state();
    connect(state, &ControllerState::statusMessageChanged, context, changed);
    connect(state, &ControllerState::hasFolderAccessChanged, context, changed);
}

QCoro::Task<QJsonObject> QuorvelShellController::handle(QJsonObject request)
{
    const QString command = ControlProtocol::commandOf(request).value_or(QString());
    const ControllerState& state = m_controller->state();
    if (command == ControlProtocol::statusCommand) {
        QJsonObject fields = state.toJson();
        fields.insert(QStringLiteral("version"), QStringLiteral(QUORVEL_VERSION));
        fields.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
        co_return ControlProtocol::success(fields);
    }
    if (command == ControlProtocol::pauseCommand || command == ControlProtocol::resumeCommand) {
        const bool pause = command == ControlProtocol::pauseCommand;
        m_controller->setPaused(pause);
        // Resuming is refused while a blocking failure holds; the status line says why.
        if (state.isPaused() != pause)
            co_return ControlProtocol::failure(state.statusMessage());
        co_return ControlProtocol::successWithMessage(state.statusMessage());
    }
    if (command == ControlProtocol::setupCommand) {
        const QJsonValue folder = request.value(ControlProtocol::folderKey);
        if (!folder.isString() || folder.toString().isEmpty())
            co_return ControlProtocol::failure(QStringLiteral("The setup request names no folder."));
        auto settingUp = setUp(folder.toString(), request.value(ControlProtocol::organizeExistingKey).toBool(),
                               request.value(ControlProtocol::launchAtLoginKey).toBool());
        co_return co_await std::move(settingUp);
    }
    if (command == ControlProtocol::openTodayCommand) {
        auto opening = openToday(std::move(request));
        co_return co_await opening;
    }
    co_return ControlProtocol::failure(QStringLiteral("Unknown command '%1'.").arg(command));
}

QCoro::Task<QJsonObject> QuorvelShellController::setUp(QString folder, bool organizeExisting, bool launchAtLogin)
{
    const ControllerState& state = m_controller->state();
    co_await m_controller->authorizeDownloadsFolder(folder);
    if (!state.hasFolderAccess())
        co_return ControlProtocol::failure(state.statusMessage());
    co_await m_controller->completeOnboarding(organizeExisting, launchAtLogin);
    if (!m_controller->isOnboardingCompleted())
        co_return ControlProtocol::failure(state.statusMessage());
    co_return ControlProtocol::successWithMessage(QStringLiteral("已授权“下载”文件夹。"));
}

QCoro::Task<QJsonObject> QuorvelShellController::openToday(QJsonObject request)
{
    std::optional<QString> display;
    if (const QJsonValue value = request.value(ControlProtocol::displayIDKey);
        !value.isUndefined() && !value.isNull()) {
        if (!value.isString() || !QuorvelExternalAction::isValidDisplayID(value.toString()))
            co_return ControlProtocol::failure(QStringLiteral("The open-today request names an invalid display."));
        display = value.toString();
    }
    const QuorvelExternalAction action = QuorvelExternalAction::openTodayFolder(display);
    if (!m_startFinished) {
        if (!m_pendingActions.contains(action))
            m_pendingActions.append(action);
        co_return ControlProtocol::successWithMessage(
            QStringLiteral("Quorvel is starting; today's folder opens once it has started."));
    }
    const ControllerState& state = m_controller->state();
    // An ordinary opening says nothing; anything else is reported on the status line meanwhile.
    std::optional<QString> reported;
    const QMetaObject::Connection watching =
        connect(&state, &ControllerState::statusMessageChanged, this, [&] { reported = state.statusMessage(); });
    auto opening = m_controller->openTodayFolder(action.targetDisplayID());
    co_await opening;
    disconnect(watching);
    if (!reported)
        co_return ControlProtocol::success();
    co_return ControlProtocol::successWithMessage(*reported);
}

} // namespace quorvel
