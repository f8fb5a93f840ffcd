#pragma once

#include "app/ControlClientError.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <expected>

namespace quorvel {

// Sends one request to the running instance and waits for its answer, blocking the calling thread
// (the command-line verbs have nothing else to do meanwhile).
class ControlClient
{
public:
    ControlClient(QString socketPath, std::chrono::milliseconds timeout);

    // The answer object as the instance sent it, "ok" false included. A missing socket file, or one
    // nobody listens on (left by an instance that was killed), is `noInstance`. The instance must run
    // as the current user.
    [[nodiscard]] std::expected<QJsonObject, ControlClientError> send(const QJsonObject& request) const;

private:
    QString m_socketPath;
    std::chrono::milliseconds m_timeout;
};

} // namespace quorvel
