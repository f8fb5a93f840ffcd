#pragma once

#include "records/DownloadFileSnapshot.h"
#include "records/DownloadsFileScannerError.h"

#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace quorvel {

// Walks the whole Downloads tree once and returns every regular file in it, sorted by relative
// path the way file browsers sort (case ignored, digit runs by value). All or nothing: any item
// that cannot be read fails the scan, because a partial list would make the index mark unseen
// files as gone. Symbolic links are never listed or followed; names that are not valid UTF-8
// cannot be recorded and are skipped with everything below them. Linux has no packages.
class DownloadsFileScanner
{
public:
    [[nodiscard]] std::expected<QList<DownloadFileSnapshot>, DownloadsFileScannerError>
    snapshots(const QString& root) const;

    // The item's path below the root ("a/b.txt"), when the item lies strictly below it and the
    // result is a valid relative path.
    [[nodiscard]] static std::optional<QString> relativePath(const QString& item, const QString& root);

    // Sorts stably by relative path in the order of the user's collation (numeric, case-insensitive).
    static void sortByRelativePath(QList<DownloadFileSnapshot>& snapshots);
};

} // namespace quorvel
