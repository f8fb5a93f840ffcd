#include "core/ArchiveEngineError.h"

#include "platform/PosixPath.h"

namespace quorvel {

QString ArchiveEngineError::description() const
{
    const QString name = PosixPath::lastComponent(path);
    switch (kind) {
    case Kind::destinationIsNotDirectory:
        return QStringLiteral("迁移目标不是文件夹：") + name;
    case Kind::destinationIdentityChanged:
        return QStringLiteral("目标目录的文件系统身份已变化：") + name;
    case Kind::directoryIdentityUnavailable:
        return QStringLiteral("无法验证目录的文件系统身份：") + name;
    case Kind::sourceIsNotDirectory:
        return QStringLiteral("迁移来源不是受管理目录：") + name;
    case Kind::sourceIdentityChanged:
        return QStringLiteral("受管理目录的文件系统身份已变化：") + name;
    case Kind::sourceIsBusy:
        return QStringLiteral("文件仍被其他进程占用：") + name;
    case Kind::unsafeDestination:
        return QStringLiteral("迁移目标路径不再安全：") + path;
    case Kind::cancelled:
        return QStringLiteral("目录迁移已暂停。");
    }
    return {};
}

} // namespace quorvel
