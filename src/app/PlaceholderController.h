#pragma once

#include "app/ShellController.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// TEMPORARY: stands in for QuorvelController until the controller implements ShellController, and
// is to be deleted then. It organises nothing and says so: it never claims a folder, a pause or a
// state it does not have, and refuses every command that would need the controller.
class PlaceholderController final : public ShellController
{
public:
    QCoro::Task<> start() override;
    void stop() override {}

    [[nodiscard]] std::optional<QString> statusMessage() const override { return m_statusMessage; }
    [[nodiscard]] bool hasFolderAccess() const override { return false; }
    void observeStatus(QObject* context, std::function<void()> changed) override;

    QCoro::Task<QJsonObject> handle(QJsonObject request) override;

private:
    struct Observer
    {
        QPointer<QObject> context;
        std::function<void()> changed;
    };

    std::optional<QString> m_statusMessage;
    std::vector<Observer> m_observers;
};

} // namespace quorvel
