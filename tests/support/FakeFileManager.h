#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel::test {

// An org.freedesktop.FileManager1 service on a bus connection of its own, recording every call.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    struct Call
    {
        QString method;
        QStringList uris;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit FakeFileManager(const QString& busAddress);
    ~FakeFileManager() override;

    [[nodiscard]] bool isServing() const { return m_isServing; }
    [[nodiscard]] const QList<Call>& calls() const { return m_calls; }
    // Every call is answered with a D-Bus error from now on.
    void failCalls() { m_failing = true; }

public Q_SLOTS:
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItems(const QStringList& uris, const QString& startupId);

private:
    void record(const QString& method, const QStringList& uris);

    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_isServing = false;
    bool m_failing = false;
    QList<Call> m_calls;
};

} // namespace quorvel::test
