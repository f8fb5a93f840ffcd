/*
 * Turns an error kind into a translated sentence that can be shown to the user.
 */
#include "controller/QuorvelControllerError.h"

#include <QCoreApplication>

namespace quorvel {

QString QuorvelControllerError::description() const
{
    switch (kind) {
    case Kind::authorizedFolderUnavailable:
        return QCoreApplication::translate("QuorvelControllerError", "授权的文件夹不存在或不再是文件夹。");
    case Kind::authorizedFolderIsNotCurrentDownloads:
        return QCoreApplication::translate("QuorvelControllerError", "已保存的授权不再指向当前用户的“下载”文件夹。");
    case Kind::managedFolderIdentityUnavailable:
        return QCoreApplication::translate("QuorvelControllerError", "无法验证迁移后目录的文件系统身份。");
    }
    // Reached only if `kind` holds none of the listed values; the text is then empty.
    return {};
}

} // namespace quorvel
