/*
 * Builds the translated text of an index failure: the kind picks the wording, and the database
 * kinds append the message carried in the error.
 */
#include "records/DownloadsIndexStoreError.h"

#include <QCoreApplication>

namespace quorvel {

QString DownloadsIndexStoreError::description() const
{
    switch (kind) {
    case Kind::openDatabase:
        return QCoreApplication::translate("DownloadsIndexStoreError", "无法打开下载文件索引：") + message;
    case Kind::execute:
        return QCoreApplication::translate("DownloadsIndexStoreError", "无法更新下载文件索引：") + message;
    case Kind::prepare:
        return QCoreApplication::translate("DownloadsIndexStoreError", "无法准备下载文件索引查询：") + message;
    case Kind::bind:
        return QCoreApplication::translate("DownloadsIndexStoreError", "无法绑定下载文件索引查询：") + message;
    case Kind::step:
        return QCoreApplication::translate("DownloadsIndexStoreError", "无法读取或写入下载文件索引：") + message;
    case Kind::unsupportedSchema:
        // %1 is filled in after the translation lookup, so one catalogue entry serves every
        // version number.
        return QCoreApplication::translate("DownloadsIndexStoreError", "下载文件索引版本 %1 高于当前应用支持的版本。")
            .arg(schemaVersion);
    case Kind::invalidRecord:
        return QCoreApplication::translate("DownloadsIndexStoreError", "下载文件索引中包含无法解析的记录。");
    case Kind::conflictingSnapshots:
        // Leaves the switch for the return below it, which also gives a value outside the
        // enumerators a text.
        break;
    }
    return QCoreApplication::translate("DownloadsIndexStoreError",
                                       "扫描时同一路径出现不同的文件信息，已保留原索引，等待下次扫描。");
}

} // namespace quorvel
