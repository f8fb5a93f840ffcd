#pragma once

#include "app/InstanceSession.h"
#include "app/RuntimeFolder.h"
#include "app/ShellControllerFactory.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <expected>
#include <functional>
#include <optional>

class QTextStream;

namespace quorvel {

// A run without any window: becomes the user's one instance (an InstanceSession), runs the
// controller and writes each new status line to `out` with an ISO 8601 local time stamp. stop()
// (on SIGINT or SIGTERM) stops the controller and removes the socket file; the instance lock goes
// with the session, after the controller.
class HeadlessSession : public QObject
{
    Q_OBJECT

public:
    // The time stamps' source; the system clock when empty.
    using Clock = std::function<QDateTime()>;

    HeadlessSession(RuntimeFolder folder, ShellControllerFactory makeController, QTextStream& out, Clock clock = {},
                    QObject* parent = nullptr);

    // Claims the instance, builds the controller, listens and starts the controller without
    // waiting for it. The error says why this process cannot be the instance (e.g. one runs).
    [[nodiscard]] std::expected<void, QString> start();
    // Hands a request to the controller as if it had come over the socket (an action this process
    // was started for); the controller decides whether it waits for the start to finish.
    void handleRequest(const QJsonObject& request);
    // Stops once; emits finished when done.
    void stop();

    // Local time with its UTC offset, e.g. "2026-12-15T09:30:00+01:00" ("Z" where local time is UTC).
    [[nodiscard]] static QString timestamp(const QDateTime& moment);

Q_SIGNALS:
    void finished();

private:
    void showStatus();
    void writeLine(const QString& text);

    InstanceSession m_instance;
    QTextStream& m_out;
    Clock m_clock;
    std::optional<QString> m_lastStatusMessage;
    std::optional<bool> m_lastFolderAccess;
};

} // namespace quorvel
