#include "controller/QuorvelControllerError.h"

namespace quorvel {

QString QuorvelControllerError::description() const
{
    switch (kind) {
    case Kind::authorizedFolderUnavailable:
        return QStringLiteral("授权的文件夹不存在或不再是文件夹。");
    case Kind::authorizedFolderIsNotCurrentDownloads:
        return QStringLiteral("已保存的授权不再指向当前用户的“下载”文件夹。");
    case Kind::managedFolderIdentityUnavailable:
        return QStringLiteral("无法验证迁移后目录的文件系统身份。");
    }
    return {};
}

} // namespace quorvel
