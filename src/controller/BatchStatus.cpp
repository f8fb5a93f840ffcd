#include "controller/BatchStatus.h"

namespace quorvel {

QString batchStatus(int succeeded, int failed)
{
    if (failed == 0)
        return QStringLiteral("已整理 %1 个项目。").arg(succeeded);
    if (succeeded == 0)
        return QStringLiteral("%1 个项目整理失败，原项目已保留。").arg(failed);
    return QStringLiteral("已整理 %1 个项目，%2 个失败。").arg(succeeded).arg(failed);
}

QString existingFolderNote(int count)
{
    return QStringLiteral(" %1 个文件进入了已有日期目录；该目录不会自动迁移。").arg(count);
}

} // namespace quorvel
