#pragma once

#include "records/DownloadFileSnapshot.h"
#include "records/DownloadsFileScannerError.h"

#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace quorvel {

// Walks the whole Downloads tree once and returns every regular file in it, sorted by relative
// path the way file browsers sort (case ignored, digit runs by value). All or nothing: any item
// that cannot be read fails the scan, because a partial list would make the index mark unseen
// files as gone. Symbolic links are never listed or followed; names that are not valid UTF-8
// cannot be recorded and are skipped with everything below them. Linux has no packages.
//
// Filing moves files while scans run, so an entry may vanish between the listing and its metadata
// read. Leaving it out could miss a file moved into a folder already walked; instead the whole
// walk starts over, a few times, before the scan fails.
class DownloadsFileScanner
{
public:
    // Called with the relative path of every entry the walk is about to read, right after the
    // listing yielded it; lets tests change the tree at exactly that moment.
    using EntryListedHook = std::function<void(const QString& relativePath)>;

    // Walks started again after an entry vanished, before the scan fails.
    static constexpr int maximumRestarts = 3;

    DownloadsFileScanner() = default;
    explicit DownloadsFileScanner(EntryListedHook entryListed) : m_entryListed(std::move(entryListed)) {}

    [[nodiscard]] std::expected<QList<DownloadFileSnapshot>, DownloadsFileScannerError>
    snapshots(const QString& root) const;

    // The item's path below the root ("a/b.txt"), when the item lies strictly below it and the
    // result is a valid relative path.
    [[nodiscard]] static std::optional<QString> relativePath(const QString& item, const QString& root);

    // Sorts stably by relative path in the order of the user's collation (numeric, case-insensitive).
    static void sortByRelativePath(QList<DownloadFileSnapshot>& snapshots);

private:
    EntryListedHook m_entryListed;
};

} // namespace quorvel
