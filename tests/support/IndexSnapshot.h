#pragma once

#include "records/DownloadFileSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quorvel::test {

// A scanned file for index tests: its name taken from the path, an identity of its own for each
// path, ten bytes, and the modification time given in Unix seconds (none: undated).
inline DownloadFileSnapshot indexSnapshot(const QString& relativePath, std::optional<qint64> modifiedAtSeconds,
                                          HistoryFileCategory category = HistoryFileCategory::document)
{
    DownloadFileSnapshot result;
    result.relativePath = relativePath;
    result.fileName = relativePath.section(u'/', -1);
    result.fileSystemIdentity =
        QStringLiteral("v2:6f1c2e0a-1111-4222-8333-944445555666:") + QString::number(qHash(relativePath));
    result.size = 10;
    if (modifiedAtSeconds)
        result.modificationDate = QDateTime::fromSecsSinceEpoch(*modifiedAtSeconds, QTimeZone::utc());
    result.fileCategory = category;
    return result;
}

} // namespace quorvel::test
