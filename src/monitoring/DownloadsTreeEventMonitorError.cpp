/*
 * Composes the texts for a tree monitor that could not start: a translated sentence followed by
 * the root path, and separately the system's explanation.
 */
#include "monitoring/DownloadsTreeEventMonitorError.h"

#include "monitoring/InotifyHub.h"

#include <QCoreApplication>

namespace quorvel {

QString DownloadsTreeEventMonitorError::description() const
{
    switch (m_code) {
    case Code::unableToCreateStream:
        return QCoreApplication::translate("DownloadsTreeEventMonitorError", "无法创建下载目录递归监听：") + m_path;
    case Code::unableToStartStream:
        return QCoreApplication::translate("DownloadsTreeEventMonitorError", "无法启动下载目录递归监听：") + m_path;
    }
    return QString();
}

QString DownloadsTreeEventMonitorError::reason() const
{
    // Zero, the factories' default, means no errno was recorded, so nothing is looked up.
    return m_errorNumber ? InotifyHub::describeError(m_errorNumber) : QString();
}

} // namespace quorvel
