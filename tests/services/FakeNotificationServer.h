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

public Q_SLOTS:
    QString GetServerInformation(QString& vendor, QString& version, QString& specificationVersion);
    QStringList GetCapabilities();
    uint Notify(const QString& applicationName, uint replacesId, const QString& applicationIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_isServing = false;
    QList<Notification> m_notifications;
    QString m_failure;
    uint m_nextId = 1;
};

} // namespace quorvel::test
