#pragma once

#include "app/SettingSwitch.h"
#include "app/ShellController.h"
#include "services/QuorvelExternalAction.h"

#include <QJsonArray>
#include <QObject>

#include <QList>

#include <memory>

class QSettings;

namespace quorvel {

class QuorvelController;

// The running controller as the shell sees it: the lifetime, the status line and the answers to
// the control socket's requests.
class QuorvelShellController final : public QObject, public ShellController
{
    Q_OBJECT

public:
    // Over the user's preferences (~/.config/tessmark/Quorvel.conf) and default stores.
    QuorvelShellController();
    explicit QuorvelShellController(std::unique_ptr<QuorvelController> controller);
    ~QuorvelShellController() override;

    QCoro::Task<> start() override;
    QCoro::Task<> startForInspection() override;
    void stop() override;

    [[nodiscard]] std::optional<QString> statusMessage() const override;
    [[nodiscard]] bool hasFolderAccess() const override;
    void observeStatus(QObject* context, std::function<void()> changed) override;

    QCoro::Task<QJsonObject> handle(QJsonObject request) override;

private:
    QCoro::Task<QJsonObject> setUp(QString folder, bool organizeExisting, bool launchAtLogin);
    QCoro::Task<QJsonObject> organize(bool deep, bool dryRun, bool waitUntilFiled);
    QCoro::Task<QJsonObject> undo(QJsonObject request);
    [[nodiscard]] QJsonArray pendingItems() const;
    [[nodiscard]] bool hasManualItemsPending() const;
    QCoro::Task<QJsonObject> openToday(QJsonObject request);
    // Lists the switches, or sets one through the controller's setter.
    QCoro::Task<QJsonObject> changeSetting(QJsonObject request);
    [[nodiscard]] bool settingValue(SettingSwitch setting) const;
    [[nodiscard]] QJsonObject settingValues() const;

    std::unique_ptr<QSettings> m_preferences; // outlives the controller
    std::unique_ptr<QuorvelController> m_controller;
    // Actions that arrived before start-up finished, each once, in arrival order.
    QList<QuorvelExternalAction> m_pendingActions;
    bool m_startFinished = false;
};

} // namespace quorvel
