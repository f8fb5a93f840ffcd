#pragma once

#include "services/QuorvelNotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QDBusConnection;
class QDBusMessage;

namespace quorvel {

// The desktop's notification server (org.freedesktop.Notifications on the session bus). A server that
// answers counts as permission granted; no bus or no server leaves permission undetermined. Nothing is
// ever stored or switched off here, so a run without a desktop leaves the user's settings alone.
class FreedesktopNotificationCenter : public QObject, public QuorvelNotificationCenter
{
    Q_OBJECT

public:
    // Talks to the server on the user's session bus.
    explicit FreedesktopNotificationCenter(QObject* parent = nullptr);
    // Talks to the server on the bus at `busAddress`, on a connection of its own.
    explicit FreedesktopNotificationCenter(const QString& busAddress, QObject* parent = nullptr);
    ~FreedesktopNotificationCenter() override;

    // Granted exactly when a notification server answers; the options cannot be refused in part.
    QCoro::Task<std::expected<bool, NotificationCenterError>>
    requestAuthorization(NotificationAuthorizationOptions options) override;
    // authorized when a notification server answers, notDetermined otherwise.
    QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() override;
    // Shows the notification; the request identifier and grouping key travel as hints.
    // Buttons go along only when the server lists the "actions" capability.
    QCoro::Task<std::expected<void, NotificationCenterError>> add(QuorvelNotificationRequest request) override;
    void setActionHandler(ActionHandler handler) override { m_actionHandler = std::move(handler); }

    // The request identifier of the notification the server numbered `notificationId`, until it closes.
    [[nodiscard]] std::optional<QString> requestIdentifier(quint32 notificationId) const;

private Q_SLOTS:
    void forgetClosedNotification(uint notificationId, uint reason);
    void invokeAction(uint notificationId, const QString& actionKey);

private:
    void subscribeToClosedNotifications();
    QCoro::Task<QDBusMessage> call(QDBusMessage message);
    QCoro::Task<bool> serverAnswers();
    QCoro::Task<bool> serverShowsActions();

    QString m_privateConnectionName; // empty on the shared session bus
    std::unique_ptr<QDBusConnection> m_bus;
    QHash<quint32, QString> m_requestIdentifiers;
    ActionHandler m_actionHandler;
};

} // namespace quorvel
