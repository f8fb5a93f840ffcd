#include "extraction/ArchiveManifestError.h"

namespace quorvel {

QString description(ArchiveManifestError error)
{
    switch (error) {
    case ArchiveManifestError::unreadable:
        return QStringLiteral("无法完整读取压缩包目录清单，未移动文件夹。");
    case ArchiveManifestError::unsafeOrEncrypted:
        return QStringLiteral("压缩包或文件夹包含无法安全核对的加密、链接或路径，未移动文件夹。");
    case ArchiveManifestError::limitExceeded:
        return QStringLiteral("文件夹或压缩包超过自动检查上限，未移动文件夹。");
    case ArchiveManifestError::busy:
        return QStringLiteral("文件夹或对应压缩包仍在变化或被占用，稍后重试。");
    }
    return QStringLiteral("无法完整读取压缩包目录清单，未移动文件夹。");
}

} // namespace quorvel
