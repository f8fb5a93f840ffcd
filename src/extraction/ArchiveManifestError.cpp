/*
 * Maps each error to a translated sentence for the user: the folder was not moved, or, for busy,
 * something is still changing or in use and a later retry is suggested.
 */
#include "extraction/ArchiveManifestError.h"

#include <QCoreApplication>

namespace quorvel {

QString description(ArchiveManifestError error)
{
    switch (error) {
    case ArchiveManifestError::unreadable:
        return QCoreApplication::translate("ArchiveManifestError", "无法完整读取压缩包目录清单，未移动文件夹。");
    case ArchiveManifestError::unsafeOrEncrypted:
        return QCoreApplication::translate("ArchiveManifestError",
                                           "压缩包或文件夹包含无法安全核对的加密、链接或路径，未移动文件夹。");
    case ArchiveManifestError::limitExceeded:
        return QCoreApplication::translate("ArchiveManifestError", "文件夹或压缩包超过自动检查上限，未移动文件夹。");
    case ArchiveManifestError::busy:
        return QCoreApplication::translate("ArchiveManifestError", "文件夹或对应压缩包仍在变化或被占用，稍后重试。");
    }
    // Reached only by a value that matches no enumerator, for instance one made by a cast.
    return QCoreApplication::translate("ArchiveManifestError", "无法完整读取压缩包目录清单，未移动文件夹。");
}

} // namespace quorvel
