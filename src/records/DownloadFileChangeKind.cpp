/*
 * Converts change kinds to texts and back. The switch holds the only spellings, and parsing
 * compares the text with each kind's spelling in turn, so a new kind needs both a case there and
 * an entry in the parser's list.
 */
#include "records/DownloadFileChangeKind.h"

namespace quorvel {

QString rawValue(DownloadFileChangeKind kind)
{
    switch (kind) {
    case DownloadFileChangeKind::discovered:
        return QStringLiteral("discovered");
    case DownloadFileChangeKind::renamed:
        return QStringLiteral("renamed");
    case DownloadFileChangeKind::moved:
        return QStringLiteral("moved");
    case DownloadFileChangeKind::modified:
        return QStringLiteral("modified");
    case DownloadFileChangeKind::unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

std::optional<DownloadFileChangeKind> downloadFileChangeKind(QStringView text)
{
    for (const auto kind :
         {DownloadFileChangeKind::discovered, DownloadFileChangeKind::renamed, DownloadFileChangeKind::moved,
          DownloadFileChangeKind::modified, DownloadFileChangeKind::unavailable}) {
        // The comparison is exact: "Renamed" or an empty text gives no kind.
        if (text == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace quorvel
