#include "app/QuorvelShellController.h"

#include "app/ControlProtocol.h"
#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"

#include <QCoreApplication>
#include <QSettings>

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

} // namespace quorvel
