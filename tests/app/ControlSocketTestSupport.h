#pragma once

#include "app/ControlClient.h"

#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel::test {

// Sends one request with ControlClient from a thread of its own while this thread keeps running
// the event loop, so a server living in the test process can answer.
inline std::expected<QJsonObject, ControlClientError>
sendFromAnotherThread(const QString& socketPath, const QJsonObject& request,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    std::optional<std::expected<QJsonObject, ControlClientError>> result;
    const std::unique_ptr<QThread> sender(
        QThread::create([&] { result = ControlClient(socketPath, timeout).send(request); }));
    sender->start();
    static_cast<void>(QTest::qWaitFor([&] { return sender->isFinished(); }, int(timeout.count()) + 10000));
    sender->wait();
    return *result;
}

} // namespace quorvel::test
