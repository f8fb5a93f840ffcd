/*
 * Turns activity on one regular file into handler calls in two queued steps. The watch's callback
 * posts receiveEvent(), which takes the gathered kinds, stamps the time and posts the handler
 * call. Both steps carry the generation they were created under and do nothing once it is
 * outdated. hasBeenQuiet() measures from the latest stamp, which start() seeds with the caller's
 * own observation.
 */
#include "monitoring/FileFinalizationMonitor.h"

#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyObjectWatch.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QDateTime>

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>

namespace quorvel {

FileFinalizationMonitor::FileFinalizationMonitor(InotifyHub& hub, const QString& fileURL, FileChangeKinds eventMask,
                                                 QObject* parent, UptimeSource uptime)
    : QObject(parent), m_fileURL(PosixPath::standardized(fileURL)), m_eventMask(eventMask), m_hub(hub),
      m_uptime(std::move(uptime))
{
}

FileFinalizationMonitor::~FileFinalizationMonitor()
{
    stop();
}

std::expected<void, FileFinalizationMonitor::Error> FileFinalizationMonitor::start(Uptime observedUptime,
                                                                                   Handler handler)
{
    // Set before the running check, so a repeated start() swaps the handler but ignores
    // `observedUptime` and keeps the generation. Each failure path below clears it again.
    m_handler = std::move(handler);
    if (m_source)
        return {};

    // O_PATH opens no file for reading or writing; the descriptor only pins the object that is checked
    // and watched, and is closed before returning.
    const UniqueFd descriptor(::open(PosixPath::encode(m_fileURL).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor) {
        const int error = errno;
        m_handler = nullptr;
        return std::unexpected(Error::unableToOpen(m_fileURL, error));
    }
    struct stat status = {};
    // With O_PATH, O_NOFOLLOW opens a symbolic link itself instead of failing, so links are
    // rejected here.
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_handler = nullptr;
        return std::unexpected(Error::notRegularFile(m_fileURL));
    }

    // Stored in m_generation only once the watch exists; a failed start leaves the counter
    // unchanged.
    const quint64 generation = m_generation + 1;
    auto source = InotifyObjectWatch::create(m_hub, descriptor.get(), status, m_fileURL,
                                             InotifyObjectWatch::ObjectKind::file, m_eventMask, [this, generation] {
                                                 QMetaObject::invokeMethod(
                                                     this, [this, generation] { receiveEvent(generation); },
                                                     Qt::QueuedConnection);
                                             });
    if (!source) {
        m_handler = nullptr;
        return std::unexpected(Error::unableToOpen(m_fileURL, source.error()));
    }
    m_generation = generation;
    m_lastActivityUptime = observedUptime;
    m_invalidated = false;
    m_source = std::move(*source);
    return {};
}

void FileFinalizationMonitor::stop()
{
    // Makes calls already in the event queue stale, even if start() runs again before they do.
    ++m_generation;
    m_handler = nullptr;
    m_lastActivityUptime.reset();
    m_invalidated = false;
    m_source.reset();
}

bool FileFinalizationMonitor::hasBeenQuiet(Uptime interval, Uptime atUptime) const
{
    // The bound is inclusive: with activity at 10 s and an interval of 2 s, this holds from 12 s
    // on.
    return m_source && !m_invalidated && m_lastActivityUptime && atUptime - *m_lastActivityUptime >= interval;
}

void FileFinalizationMonitor::receiveEvent(quint64 generation)
{
    if (generation != m_generation || !m_source)
        return;
    const FileChangeKinds kinds = m_source->takePending();
    // Finding nothing pending must not restart the quiet interval, hence the return before the
    // time is stamped.
    if (!m_handler || !kinds)
        return;
    const Uptime uptime = m_uptime();
    m_lastActivityUptime = uptime;
    if (kinds.testAnyFlags(FileChangeKind::delete_ | FileChangeKind::revoke))
        m_invalidated = true; // the watch stays: later activity is still recorded and delivered
    FileFinalizationEvent event{m_fileURL, kinds, QDateTime::currentDateTime(), uptime};
    // The handler is copied, so a delivery already posted still reaches the old one if start()
    // replaces it meanwhile; stop() cancels it.
    QMetaObject::invokeMethod(
        this,
        [this, generation, handler = m_handler, event = std::move(event)] {
            if (generationIsActive(generation))
                handler(event);
        },
        Qt::QueuedConnection);
}

bool FileFinalizationMonitor::generationIsActive(quint64 generation) const
{
    return generation == m_generation && m_source && m_handler;
}

} // namespace quorvel
