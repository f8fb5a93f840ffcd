/*
 * Builds the monitor's errors through one factory per code and turns them into translated text. A
 * factory without a system error stores 0 as the number, and description() reads the number only
 * for the two codes that carry one.
 */
#include "monitoring/DirectoryEventMonitorError.h"

#include "monitoring/InotifyHub.h"

#include <QCoreApplication>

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
        return QCoreApplication::translate("DirectoryEventMonitorError", "The monitored URL is not a directory: ") +
               m_path;
    case Code::unableToOpen:
        // The two-argument arg() fills both markers in one pass, so a path that itself contains
        // "%2" stays intact.
        return QCoreApplication::translate("DirectoryEventMonitorError", "Unable to monitor %1: %2")
            .arg(m_path, InotifyHub::describeError(m_errorNumber));
    case Code::notStarted:
        return QCoreApplication::translate("DirectoryEventMonitorError", "The directory monitor has not been started.");
    case Code::unreadable:
        return QCoreApplication::translate("DirectoryEventMonitorError", "The folder “%1” cannot be read: %2")
            .arg(m_path, InotifyHub::describeError(m_errorNumber));
    }
    // Without a default case above, the compiler can warn when a new code has no text.
    return QString();
}

} // namespace quorvel
