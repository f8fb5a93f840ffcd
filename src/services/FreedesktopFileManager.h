#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

class QDBusConnection;

namespace quorvel {

// The desktop's file manager through org.freedesktop.FileManager1 on the session bus: show folders,
// or show items selected in their folders. A call counts only when the file manager answers it.
class FreedesktopFileManager
{
public:
    // The user's session bus.
    FreedesktopFileManager();
    // The bus at `busAddress`, on a connection of its own.
    explicit FreedesktopFileManager(const QString& busAddress);
    ~FreedesktopFileManager();
    FreedesktopFileManager(const FreedesktopFileManager&) = delete;
    FreedesktopFileManager& operator=(const FreedesktopFileManager&) = delete;

    QCoro::Task<bool> showFolders(QStringList paths);
    QCoro::Task<bool> showItems(QStringList paths);

private:
    QCoro::Task<bool> call(QString method, QStringList paths);

    QString m_privateConnectionName; // empty on the shared session bus
    std::unique_ptr<QDBusConnection> m_bus;
};

} // namespace quorvel
