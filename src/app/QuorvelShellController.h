#pragma once

#include "app/ShellController.h"

#include <QJsonArray>
#include <QObject>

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
    void stop() override;

    [[nodiscard]] std::optional<QString> statusMessage() const override;
    [[nodiscard]] bool hasFolderAccess() const override;
    void observeStatus(QObject* context, std::function<void()> changed) override;

    QCoro::Task<QJsonObject> handle(QJsonObject request) override;

private:
    QCoro::Task<QJsonObject> setUp(QString folder, bool organizeExisting, bool launchAtLogin);
    QCoro::Task<QJsonObject> organize(bool deep, bool dryRun, bool waitUntilFiled);
    [[nodiscard]] QJsonArray pendingItems() const;
    [[nodiscard]] bool hasManualItemsPending() const;

    std::unique_ptr<QSettings> m_preferences; // outlives the controller
    std::unique_ptr<QuorvelController> m_controller;
};

} // namespace quorvel
