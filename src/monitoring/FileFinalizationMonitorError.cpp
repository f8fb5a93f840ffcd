/*
 * Builds the user-facing sentence for a failed start, naming the file without its folders and
 * adding the system's explanation only for unableToOpen.
 */
#include "monitoring/FileFinalizationMonitorError.h"

#include "monitoring/InotifyHub.h"
#include "platform/PosixPath.h"

#include <QCoreApplication>

namespace quorvel {

QString FileFinalizationMonitorError::description() const
{
    const QString name = PosixPath::lastComponent(m_path);
    switch (m_code) {
    case Code::unableToOpen:
        // Both values go into one arg() call, so a file name containing "%2" is not substituted
        // again.
        return QCoreApplication::translate("FileFinalizationMonitorError", "无法监听文件落盘状态：%1（%2）")
            .arg(name, InotifyHub::describeError(m_errorNumber));
    case Code::notRegularFile:
        return QCoreApplication::translate("FileFinalizationMonitorError", "只能监听普通文件的落盘状态：") + name;
    }
    return QString();
}

} // namespace quorvel
