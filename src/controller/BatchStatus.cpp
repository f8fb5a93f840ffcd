/*
 * Builds the translated status texts for a filing batch, passing the counts as %n so that a
 * translation can choose its plural form.
 */
#include "controller/BatchStatus.h"

#include <QCoreApplication>

namespace quorvel {

QString batchStatus(int succeeded, int failed)
{
    // Tested first, so batchStatus(0, 0) reports zero items filed and not a failure.
    if (failed == 0)
        return QCoreApplication::translate("BatchStatus", "已整理 %n 个项目。", nullptr, succeeded);
    if (succeeded == 0)
        return QCoreApplication::translate("BatchStatus", "%n 个项目整理失败，原项目已保留。", nullptr, failed);
    return QCoreApplication::translate("BatchStatus", "已整理 %n 个项目，%1 个失败。", nullptr, succeeded).arg(failed);
}

QString existingFolderNote(int count)
{
    return QCoreApplication::translate("BatchStatus", " %n 个文件进入了已有日期目录；该目录不会自动迁移。", nullptr,
                                       count);
}

} // namespace quorvel
