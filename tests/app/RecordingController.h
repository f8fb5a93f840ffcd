#pragma once

#include "app/ControlProtocol.h"
#include "app/ShellController.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

#include <functional>
#include <optional>

namespace quorvel::test {

// A controller that answers every request with a configurable object and remembers what it was
// asked, so tests can see what reached it and in which order.
class RecordingController final : public ShellController
{
public:
    QCoro::Task<> start() override
    {
        ++startCount;
        if (onStart)
            onStart();
        co_return;
    }
    QCoro::Task<> startForInspection() override
    {
        ++inspectionStartCount;
        if (onInspectionStart)
            onInspectionStart();
        co_return;
    }
    void stop() override
    {
        ++stopCount;
        if (onStop)
            onStop();
    }

    [[nodiscard]] std::optional<QString> statusMessage() const override { return m_statusMessage; }
    [[nodiscard]] bool hasFolderAccess() const override { return m_hasFolderAccess; }
    void observeStatus(QObject* context, std::function<void()> changed) override
    {
        m_observerContext = context;
        m_changed = std::move(changed);
    }

    QCoro::Task<QJsonObject> handle(QJsonObject request) override
    {
        requests.append(request);
        if (onRequest)
            onRequest(request);
        const QJsonObject response = answer;
        // The controller's operations suspend; answers then arrive from the event loop.
        if (suspendFor > std::chrono::milliseconds::zero())
            co_await QCoro::sleepFor(suspendFor);
        ++answered;
        co_return response;
    }

    // Publishes new state the way the controller's NOTIFY signals would.
    void publish(std::optional<QString> statusMessage, bool hasFolderAccess)
    {
        m_statusMessage = std::move(statusMessage);
        m_hasFolderAccess = hasFolderAccess;
        if (m_observerContext && m_changed)
            m_changed();
    }

    QJsonObject answer = ControlProtocol::successWithMessage(QStringLiteral("done"));
    QList<QJsonObject> requests;
    std::function<void()> onStart;
    std::function<void()> onInspectionStart;
    std::function<void()> onStop;
    std::function<void(const QJsonObject&)> onRequest;
    std::chrono::milliseconds suspendFor{0};
    int answered = 0;
    int startCount = 0;
    int inspectionStartCount = 0;
    int stopCount = 0;

private:
    std::optional<QString> m_statusMessage;
    bool m_hasFolderAccess = false;
    QPointer<QObject> m_observerContext;
    std::function<void()> m_changed;
};

} // namespace quorvel::test
