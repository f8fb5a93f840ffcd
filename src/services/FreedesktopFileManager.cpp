/*
 * Asks the desktop's file manager over D-Bus to show folders or items and tells the caller whether
 * it replied. Both public methods pass their paths to call(), which sends them as file URIs in one
 * message and suspends until a reply, an error or the timeout arrives.
 */
#include "services/FreedesktopFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUrl>
#include <QUuid>

#include <QCoroSignal>

namespace quorvel {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");
const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString interfaceName = QStringLiteral("org.freedesktop.FileManager1");

// A file manager that has not answered by then is treated as absent, so the caller falls back.
constexpr int callTimeoutMilliseconds = 10000;

QStringList fileUris(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return uris;
}

} // namespace

FreedesktopFileManager::FreedesktopFileManager()
    : m_bus(std::make_unique<QDBusConnection>(QDBusConnection::sessionBus()))
{
}

FreedesktopFileManager::FreedesktopFileManager(const QString& busAddress)
    : m_privateConnectionName(QStringLiteral("quorvel-file-manager-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // Qt keeps connections by name, so a fresh UUID in the name keeps two objects from sharing
    // one.
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(busAddress, m_privateConnectionName));
}

FreedesktopFileManager::~FreedesktopFileManager()
{
    // The handle goes before the name is released, so no reference held here keeps the private
    // connection open. The shared session bus has no name here and stays connected.
    m_bus.reset();
    if (!m_privateConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_privateConnectionName);
}

QCoro::Task<bool> FreedesktopFileManager::showFolders(QStringList paths)
{
    return call(QStringLiteral("ShowFolders"), std::move(paths));
}

QCoro::Task<bool> FreedesktopFileManager::showItems(QStringList paths)
{
    return call(QStringLiteral("ShowItems"), std::move(paths));
}

QCoro::Task<bool> FreedesktopFileManager::call(QString method, QStringList paths)
{
    if (!m_bus->isConnected())
        co_return false;
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
    message << fileUris(paths) << QString(); // no startup notification identifier
    // The watcher exists before anything can deliver the reply, so its signal cannot be missed.
    QDBusPendingCallWatcher watcher(m_bus->asyncCall(message, callTimeoutMilliseconds));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    // An error reply, which is also what a timeout produces, gives false.
    co_return watcher.reply().type() == QDBusMessage::ReplyMessage;
}

} // namespace quorvel
