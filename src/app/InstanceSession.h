#pragma once

#include "app/InstanceLock.h"
#include "app/RuntimeFolder.h"
#include "app/ShellControllerFactory.h"

#include <QJsonObject>
#include <QObject>

#include <expected>
#include <memory>
#include <optional>

namespace quorvel {

class ControlServer;

// This process as the user's one running instance, whatever face it shows: it claims the instance
// lock, builds the controller only then, serves the control socket and starts the controller.
// The headless run and the tray application both run on one of these.
class InstanceSession : public QObject
{
    Q_OBJECT

public:
    explicit InstanceSession(RuntimeFolder folder, ShellControllerFactory makeController, QObject* parent = nullptr);
    ~InstanceSession() override;

    // Claims the instance, builds the controller and listens. The error says why this process
    // cannot be the instance (e.g. one runs already); nothing is left claimed or built then.
    [[nodiscard]] std::expected<void, QString> open();
    // Starts the controller without waiting; controllerStarted follows once its start finished.
    void startController();
    // Hands a request to the controller as if it had come over the socket (an action this process
    // was started for); the controller decides whether it waits for the start to finish.
    void handleRequest(const QJsonObject& request);
    // Stops the controller and closes the socket, once; the claim stays until destruction.
    void stop();

    [[nodiscard]] bool isOpen() const { return m_controller != nullptr; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }
    [[nodiscard]] bool hasControllerStarted() const { return m_controllerStarted; }
    [[nodiscard]] QString socketPath() const;
    // Only while open.
    [[nodiscard]] ShellController& controller() const { return *m_controller; }

Q_SIGNALS:
    void controllerStarted();

private:
    RuntimeFolder m_folder;
    ShellControllerFactory m_makeController;
    // Destroyed in reverse order: the socket closes, then the controller goes, then the claim.
    std::optional<InstanceLock> m_lock;
    std::unique_ptr<ShellController> m_controller;
    std::unique_ptr<ControlServer> m_server;
    bool m_controllerStarted = false;
    bool m_stopped = false;
};

} // namespace quorvel
