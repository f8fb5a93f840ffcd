#pragma once

#include "records/DownloadFileSnapshot.h"
#include "records/DownloadsFileScannerError.h"
#include "records/DownloadsIndexScope.h"

#include <QList>
#include <QString>

#include <expected>

namespace quorvel {

// Scans only part of the Downloads tree: the own entries of some folders and the whole sub-trees of
// others, as a DownloadsIndexScope names them. Within that part it lists exactly what the whole-tree
// scan lists there (regular files, no links followed, names that cannot be recorded skipped with
// everything below them) and fails where that scan would fail. A folder of the scope that is not
// (or no longer) a real folder of the tree simply holds nothing. At most two descriptors are open at
// any moment, however deep the folders lie.
class DownloadsFolderScanner
{
public:
    struct Result
    {
        QList<DownloadFileSnapshot> snapshots; // sorted like the whole-tree scan's
        // A listed file has more than one name: a change made through another name, possibly in a
        // folder outside the scope, would not show here.
        bool metLinkedFiles = false;
    };

    // Walks started again after an entry vanished, before the scan fails.
    static constexpr int maximumRestarts = 3;

    [[nodiscard]] std::expected<Result, DownloadsFileScannerError> snapshots(const QString& root,
                                                                             const DownloadsIndexScope& scope) const;
};

} // namespace quorvel
