/*
 * Shows notifications through the desktop's D-Bus notification server and routes button presses
 * back to the application. Every request goes through call(), which suspends until a reply or an
 * error message comes back. add() records the number the server gave a notification beside the
 * request's own identifier; the ActionInvoked signal looks that number up, and NotificationClosed
 * removes it. The constructors subscribe to both signals, so they are in place before the first
 * notification is sent.
 */
#include "services/FreedesktopNotificationCenter.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUuid>
#include <QVariantMap>

namespace quorvel {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Quorvel");
const QString desktopEntryName = QStringLiteral("com.tessmark.Quorvel");

// A server that does not answer within this time is treated as absent rather than waited for.
constexpr int callTimeoutMilliseconds = 5000;

QDBusMessage methodCall(const QString& method)
{
    return QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
}

// Builds the optional extras of a notification. The thread identifier goes in only when there is
// one, and a sound is named only when the request asks for it.
QVariantMap hintsFor(const QuorvelNotificationRequest& request)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntryName);
    hints.insert(QStringLiteral("x-quorvel-request-id"), request.identifier);
    if (!request.content.threadIdentifier.isEmpty()) {
        // KDE groups by origin name; other servers at least see a shared category.
        hints.insert(QStringLiteral("x-kde-origin-name"), request.content.threadIdentifier);
        hints.insert(QStringLiteral("category"), request.content.threadIdentifier);
    }
    if (request.content.playsDefaultSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    return hints;
}

// Picks the most telling text there is: the error's message, else its D-Bus name, else a fixed
// sentence, so the result is never blank. A reply that is not an error has neither of the first
// two.
NotificationCenterError errorFrom(const QDBusMessage& reply)
{
    QString message = reply.errorMessage();
    if (message.isEmpty())
        message = reply.errorName();
    if (message.isEmpty())
        message = FreedesktopNotificationCenter::tr("The notification server did not answer.");
    return NotificationCenterError{message};
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QObject* parent)
    : QObject(parent), m_bus(std::make_unique<QDBusConnection>(QDBusConnection::sessionBus()))
{
    subscribeToClosedNotifications();
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const QString& busAddress, QObject* parent)
    : QObject(parent),
      m_privateConnectionName(QStringLiteral("quorvel-notifications-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // A name already in use would hand back the existing connection, hence the UUID in it.
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(busAddress, m_privateConnectionName));
    subscribeToClosedNotifications();
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter()
{
    // Mirrors subscribeToClosedNotifications() and must run before the handle is reset, since the
    // subscriptions are taken off through it.
    if (m_bus->isConnected()) {
        m_bus->disconnect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                          SLOT(forgetClosedNotification(uint, uint)));
        m_bus->disconnect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                          SLOT(invokeAction(uint, QString)));
    }
    m_bus.reset();
    if (!m_privateConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_privateConnectionName);
}

// Without a bus nothing is subscribed, and no later attempt is made. The slots are matched by
// their text signatures at run time, so a change to a slot's name or parameter types must be
// repeated here and in the destructor; the compiler does not notice a mismatch.
void FreedesktopNotificationCenter::subscribeToClosedNotifications()
{
    if (m_bus->isConnected()) {
        m_bus->connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                       SLOT(forgetClosedNotification(uint, uint)));
        m_bus->connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                       SLOT(invokeAction(uint, QString)));
    }
}

// The message is taken by value because the coroutine may still need it after the caller's
// statement has ended. A missing bus is turned into an error reply, so callers check the reply
// type alone.
QCoro::Task<QDBusMessage> FreedesktopNotificationCenter::call(QDBusMessage message)
{
    if (!m_bus->isConnected())
        co_return message.createErrorReply(QDBusError::Disconnected,
                                           FreedesktopNotificationCenter::tr("No session bus is available."));
    // The watcher is made before anything can deliver the reply, so its finished signal cannot be missed.
    QDBusPendingCallWatcher watcher(m_bus->asyncCall(message, callTimeoutMilliseconds));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QCoro::Task<bool> FreedesktopNotificationCenter::serverAnswers()
{
    const QDBusMessage reply = co_await call(methodCall(QStringLiteral("GetServerInformation")));
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<bool> FreedesktopNotificationCenter::serverShowsActions()
{
    const QDBusMessage reply = co_await call(methodCall(QStringLiteral("GetCapabilities")));
    // The size is checked first because constFirst() must not be called on an empty list. An error
    // or an answer of another shape counts as no buttons.
    co_return reply.type() == QDBusMessage::ReplyMessage&& reply.arguments().size() == 1 &&
        reply.arguments().constFirst().toStringList().contains(QStringLiteral("actions"));
}

QCoro::Task<std::expected<bool, NotificationCenterError>>
FreedesktopNotificationCenter::requestAuthorization([[maybe_unused]] NotificationAuthorizationOptions options)
{
    // A missing server gives false, not an error: the error side of the result is not used here.
    co_return co_await serverAnswers();
}

QCoro::Task<NotificationAuthorizationStatus> FreedesktopNotificationCenter::authorizationStatus()
{
    // co_await binds tighter than the conditional, so the awaited answer is what gets tested.
    co_return co_await serverAnswers() ? NotificationAuthorizationStatus::authorized
                                       : NotificationAuthorizationStatus::notDetermined;
}

QCoro::Task<std::expected<void, NotificationCenterError>>
FreedesktopNotificationCenter::add(QuorvelNotificationRequest request)
{
    // Pairs of key and label; a server without buttons would show the labels as text, if anything.
    QStringList actions;
    // The server is asked about buttons only if the request has some, which spares the others a
    // second round trip.
    if (!request.content.actions.isEmpty() && co_await serverShowsActions()) {
        for (const QuorvelNotificationAction& action : std::as_const(request.content.actions))
            actions << action.key << action.label;
    }
    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    // Order and integer types must match the Notify signature. The 0 asks for a new notification
    // instead of replacing one, and -1 leaves the display time to the server.
    notify << applicationName << quint32(0) << desktopEntryName << request.content.title << request.content.body
           << actions << hintsFor(request) << qint32(-1);
    const QDBusMessage reply = co_await call(notify);
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return std::unexpected(errorFrom(reply));
    const QList<QVariant> arguments = reply.arguments();
    // toUInt() would quietly turn an unsuitable value into 0, so the type is checked before the
    // number is used as a key.
    if (arguments.size() != 1 || arguments.first().typeId() != QMetaType::UInt)
        co_return std::unexpected(NotificationCenterError{
            FreedesktopNotificationCenter::tr("The notification server gave an unexpected answer.")});
    // From here on a button press can be traced to its request. If the server reuses a number, the
    // newer request replaces the older one.
    m_requestIdentifiers.insert(arguments.first().toUInt(), request.identifier);
    co_return std::expected<void, NotificationCenterError>{};
}

std::optional<QString> FreedesktopNotificationCenter::requestIdentifier(quint32 notificationId) const
{
    const auto found = m_requestIdentifiers.constFind(notificationId);
    if (found == m_requestIdentifiers.cend())
        return std::nullopt;
    return *found;
}

void FreedesktopNotificationCenter::invokeAction(uint notificationId, const QString& actionKey)
{
    // Other programs' notifications share the signal; only ours are known here.
    const auto found = m_requestIdentifiers.constFind(notificationId);
    // Without a handler the press is dropped. The entry stays in either case, as only the closing
    // signal removes it.
    if (found != m_requestIdentifiers.cend() && m_actionHandler)
        m_actionHandler(*found, actionKey);
}

// The signal also arrives for other programs' notifications; removing a number that is not in the
// table does nothing.
void FreedesktopNotificationCenter::forgetClosedNotification(uint notificationId, [[maybe_unused]] uint reason)
{
    m_requestIdentifiers.remove(notificationId);
}

} // namespace quorvel
