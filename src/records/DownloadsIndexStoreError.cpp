#include "records/DownloadsIndexStoreError.h"

namespace quorvel {

QString DownloadsIndexStoreError::description() const
{
    switch (kind) {
    case Kind::openDatabase:
        return QStringLiteral("无法打开下载文件索引：") + message;
    case Kind::execute:
        return QStringLiteral("无法更新下载文件索引：") + message;
    case Kind::prepare:
        return QStringLiteral("无法准备下载文件索引查询：") + message;
    case Kind::bind:
        return QStringLiteral("无法绑定下载文件索引查询：") + message;
    case Kind::step:
        return QStringLiteral("无法读取或写入下载文件索引：") + message;
    case Kind::unsupportedSchema:
        return QStringLiteral("下载文件索引版本 ") + QString::number(schemaVersion) +
               QStringLiteral(" 高于当前应用支持的版本。");
    case Kind::invalidRecord:
        return QStringLiteral("下载文件索引中包含无法解析的记录。");
    case Kind::conflictingSnapshots:
        break;
    }
    return QStringLiteral("扫描时同一路径出现不同的文件信息，已保留原索引，等待下次扫描。");
}

} // namespace quorvel
