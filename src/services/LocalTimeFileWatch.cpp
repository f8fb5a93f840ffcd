#include "services/LocalTimeFileWatch.h"

#include "monitoring/InotifyEvent.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>

namespace quorvel {

namespace {

// Every way the name can come to mean another file: replaced by a rename, removed and created
// again, or rewritten in place.
constexpr quint32 replacementEvents = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM;

} // namespace

LocalTimeFileWatch::LocalTimeFileWatch(const QString& path, InotifyHub& hub, QObject* parent)
    : QObject(parent), m_hub(hub)
{
    const QFileInfo info(path);
    m_fileName = QFile::encodeName(info.fileName());
    auto registration = m_hub.addWatch(QFile::encodeName(info.path()), replacementEvents | IN_ONLYDIR, this);
    if (registration)
        m_registration = *registration;
    else
        m_error = registration.error();
}

LocalTimeFileWatch::~LocalTimeFileWatch()
{
    m_hub.removeWatch(m_registration);
}

void LocalTimeFileWatch::inotifyEvent(const InotifyEvent& event)
{
    if (event.mask & IN_IGNORED) {
        m_registration = {}; // the folder itself went away
        return;
    }
    if ((event.mask & replacementEvents) && event.name == QByteArrayView(m_fileName))
        Q_EMIT changed();
}

void LocalTimeFileWatch::inotifyOverflow()
{
    // The change may have been among the lost records.
    Q_EMIT changed();
}

} // namespace quorvel
