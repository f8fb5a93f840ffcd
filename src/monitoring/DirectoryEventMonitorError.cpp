#include "monitoring/DirectoryEventMonitorError.h"

#include "monitoring/InotifyHub.h"

namespace quorvel {

DirectoryEventMonitorError DirectoryEventMonitorError::notDirectory(const QString& path)
{
    return {Code::notDirectory, path, 0};
}

DirectoryEventMonitorError DirectoryEventMonitorError::unableToOpen(const QString& path, int errorNumber)
{
    return {Code::unableToOpen, path, errorNumber};
}

DirectoryEventMonitorError DirectoryEventMonitorError::notStarted()
{
    return {Code::notStarted, QString(), 0};
}

DirectoryEventMonitorError DirectoryEventMonitorError::unreadable(const QString& path, int errorNumber)
{
    return {Code::unreadable, path, errorNumber};
}

QString DirectoryEventMonitorError::description() const
{
    switch (m_code) {
    case Code::notDirectory:
        return QStringLiteral("The monitored URL is not a directory: ") + m_path;
    case Code::unableToOpen:
        return QStringLiteral("Unable to monitor ") + m_path + QStringLiteral(": ") +
               InotifyHub::describeError(m_errorNumber);
    case Code::notStarted:
        return QStringLiteral("The directory monitor has not been started.");
    case Code::unreadable:
        return QStringLiteral("The folder “") + m_path + QStringLiteral("” cannot be read: ") +
               InotifyHub::describeError(m_errorNumber);
    }
    return QString();
}

} // namespace quorvel
