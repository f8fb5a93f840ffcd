#include "monitoring/FileFinalizationMonitorError.h"

#include "monitoring/InotifyHub.h"
#include "platform/PosixPath.h"

namespace quorvel {

QString FileFinalizationMonitorError::description() const
{
    const QString name = PosixPath::lastComponent(m_path);
    switch (m_code) {
    case Code::unableToOpen:
        return QStringLiteral("无法监听文件落盘状态：") + name + u'（' + InotifyHub::describeError(m_errorNumber) +
               u'）';
    case Code::notRegularFile:
        return QStringLiteral("只能监听普通文件的落盘状态：") + name;
    }
    return QString();
}

} // namespace quorvel
