/*
 * Keeps one inotify watch on a folder and turns its signals into handler calls in two queued
 * steps. The watch's callback queues receiveEvent(), which takes the gathered kinds and queues the
 * delivery that runs the handler. Both steps carry the generation current when they were queued
 * and do nothing once that number has moved on.
 */
#include "monitoring/DirectoryEventMonitor.h"

#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyObjectWatch.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QDateTime>

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>

namespace quorvel {

DirectoryEventMonitor::DirectoryEventMonitor(InotifyHub& hub, const QString& directoryURL, FileChangeKinds eventMask,
                                             QObject* parent)
    : QObject(parent), m_directoryURL(PosixPath::standardized(directoryURL)), m_eventMask(eventMask), m_hub(hub)
{
}

DirectoryEventMonitor::~DirectoryEventMonitor()
{
    stop();
}

std::expected<void, DirectoryEventMonitor::Error> DirectoryEventMonitor::start(Handler handler)
{
    // Swapping the handler keeps the session number, so deliveries already posted still run, with
    // the older handler they captured.
    const bool hadHandler = static_cast<bool>(m_handler);
    m_handler = std::move(handler);
    if (!hadHandler)
        ++m_sessionGeneration;
    if (m_source)
        return {};
    // Also reached when an earlier rearm() failed: the handler was still set, so a failure here
    // leaves the period open for another try.
    auto installed = installSource();
    if (!installed && !hadHandler) {
        // Close the monitoring period this call opened.
        m_handler = nullptr;
        ++m_sessionGeneration;
    }
    return installed;
}

std::expected<void, DirectoryEventMonitor::Error> DirectoryEventMonitor::rearm()
{
    if (!m_handler)
        return std::unexpected(Error::notStarted());
    cancelCurrentSource();
    return installSource();
}

void DirectoryEventMonitor::stop()
{
    m_handler = nullptr;
    ++m_sessionGeneration;
    cancelCurrentSource();
}

std::expected<void, DirectoryEventMonitor::Error> DirectoryEventMonitor::installSource()
{
    const QByteArray path = PosixPath::encode(m_directoryURL);
    struct stat status = {};
    // lstat does not follow a final symbolic link, so a link to a folder ends as notDirectory.
    if (::lstat(path.constData(), &status) != 0)
        return std::unexpected(Error::unreadable(m_directoryURL, errno));
    if (!S_ISDIR(status.st_mode))
        return std::unexpected(Error::notDirectory(m_directoryURL));

    // Opened for path operations only and closed once the watch is placed: nothing stays open.
    const UniqueFd descriptor(::open(path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor) {
        // Copied at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == ENOTDIR || error == ELOOP)
            return std::unexpected(Error::notDirectory(m_directoryURL));
        return std::unexpected(Error::unableToOpen(m_directoryURL, error));
    }
    // Read again from the descriptor: the path may have changed hands since lstat, and the watch
    // must get the identity of the folder actually opened.
    if (::fstat(descriptor.get(), &status) != 0)
        return std::unexpected(Error::unableToOpen(m_directoryURL, errno));

    const quint64 generation = ++m_sourceGeneration;
    auto source = InotifyObjectWatch::create(
        m_hub, descriptor.get(), status, m_directoryURL, InotifyObjectWatch::ObjectKind::directory, m_eventMask,
        [this, generation] {
            QMetaObject::invokeMethod(
                this, [this, generation] { receiveEvent(generation); }, Qt::QueuedConnection);
        });
    if (!source)
        return std::unexpected(Error::unableToOpen(m_directoryURL, source.error()));
    m_source = std::move(*source);
    return {};
}

void DirectoryEventMonitor::cancelCurrentSource()
{
    // Outdates receiveEvent() calls still queued by the old watch. After a first start() the
    // number is 1; rearm() makes it 2 here and 3 in installSource(), so a queued call carrying 1
    // returns early.
    ++m_sourceGeneration;
    m_source.reset();
}

void DirectoryEventMonitor::receiveEvent(quint64 sourceGeneration)
{
    if (sourceGeneration != m_sourceGeneration || !m_source)
        return;
    const FileChangeKinds kinds = m_source->takePending();
    if (!m_handler || !kinds)
        return;
    DirectoryChangeEvent event{m_directoryURL, kinds, QDateTime::currentDateTime()};
    const quint64 session = m_sessionGeneration;
    // Posted with this monitor as context: a monitor destroyed meanwhile delivers nothing.
    QMetaObject::invokeMethod(
        this,
        [this, session, handler = m_handler, event = std::move(event)] {
            // Runs the captured copy, so a handler that calls stop() or start() does not destroy
            // the function being executed.
            if (isSessionActive(session))
                handler(event);
        },
        Qt::QueuedConnection);
}

bool DirectoryEventMonitor::isSessionActive(quint64 sessionGeneration) const
{
    return sessionGeneration == m_sessionGeneration && m_handler;
}

} // namespace quorvel
