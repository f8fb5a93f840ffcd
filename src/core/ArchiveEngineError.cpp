/*
 * Turns an engine failure into translated text for the user by pairing a prefix chosen from its
 * kind with the name of the item concerned.
 */
#include "core/ArchiveEngineError.h"

#include "platform/PosixPath.h"

#include <QCoreApplication>

namespace quorvel {

QString ArchiveEngineError::description() const
{
    // Computed for each kind, though the unsafe destination text shows the full path instead and
    // the cancelled text names no item.
    const QString name = PosixPath::lastComponent(path);
    switch (kind) {
    case Kind::destinationIsNotDirectory:
        return QCoreApplication::translate("ArchiveEngineError", "迁移目标不是文件夹：") + name;
    case Kind::destinationIdentityChanged:
        return QCoreApplication::translate("ArchiveEngineError", "目标目录的文件系统身份已变化：") + name;
    case Kind::directoryIdentityUnavailable:
        return QCoreApplication::translate("ArchiveEngineError", "无法验证目录的文件系统身份：") + name;
    case Kind::sourceIsNotDirectory:
        return QCoreApplication::translate("ArchiveEngineError", "迁移来源不是受管理目录：") + name;
    case Kind::sourceIdentityChanged:
        return QCoreApplication::translate("ArchiveEngineError", "受管理目录的文件系统身份已变化：") + name;
    case Kind::sourceIsBusy:
        return QCoreApplication::translate("ArchiveEngineError", "文件仍被其他进程占用：") + name;
    case Kind::unsafeDestination:
        return QCoreApplication::translate("ArchiveEngineError", "迁移目标路径不再安全：") + path;
    case Kind::cancelled:
        return QCoreApplication::translate("ArchiveEngineError", "目录迁移已暂停。");
    }
    // The switch has no default, so compilers can warn when a new kind lacks a text; listed kinds
    // return before this.
    return {};
}

} // namespace quorvel
