#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorvel::test {

// A notification server on a bus connection of its own, recording every notification it is sent.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        uint id = 0;
        QString applicationName;
        QString summary;
        QString body;
        QVariantMap hints;
        QStringList actions;
    };

    explicit FakeNotificationServer(const QString& busAddress);
    ~FakeNotificationServer() override;

    // True once the server owns its well-known name and answers calls.
    [[nodiscard]] bool isServing() const { return m_isServing; }
    [[nodiscard]] const QList<Notification>& notifications() const { return m_notifications; }
    // When set, Notify answers with this D-Bus error message instead of showing anything.
    void failNotificationsWith(const QString& message) { m_failure = message; }
    // Tells clients that the notification closed, as a server does when the user dismisses it.
    void close(uint id);
    // What GetCapabilities lists.
    void setCapabilities(QStringList capabilities) { m_capabilities = std::move(capabilities); }
    // Tells clients that the user chose an action, as a server does when a button is clicked.
    void invokeAction(uint id, const QString& key);

public Q_SLOTS:
    QString GetServerInformation(QString& vendor, QString& version, QString& specificationVersion);
    QStringList GetCapabilities();
    uint Notify(const QString& applicationName, uint replacesId, const QString& applicationIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_isServing = false;
    QList<Notification> m_notifications;
    QString m_failure;
    uint m_nextId = 1;
    QStringList m_capabilities{QStringLiteral("body"), QStringLiteral("sound")};
};

} // namespace quorvel::test
