#pragma once

#include "records/DownloadFileSnapshot.h"
#include "records/DownloadsFileScannerError.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <expected>
#include <functional>
#include <optional>

namespace quorvel {

// Walks the whole Downloads tree once and returns every regular file in it, sorted by relative
// path the way file browsers sort (case ignored, digit runs by value; paths that differ only in
// ways the collation ignores, such as letter case, by code point). All or nothing: any item
// that cannot be read fails the scan, because a partial list would make the index mark unseen
// files as gone. Symbolic links are never listed or followed; names that are not valid UTF-8
// cannot be recorded and are skipped with everything below them. Linux has no packages.
//
// Filing moves files while scans run, so an entry may vanish between the listing and its metadata
// read. Leaving it out could miss a file moved into a folder already walked; instead the whole
// walk starts over, a few times, before the scan fails.
//
// Two walkers (the calling thread and one more) share the folders of the tree; the result is the
// same whichever walker reads which folder.
class DownloadsFileScanner
{
public:
    // Called with the relative path of every entry the walk is about to read, right after the
    // listing yielded it; lets tests change the tree at exactly that moment. Called from the
    // walking threads, one call at a time.
    using EntryListedHook = std::function<void(const QString& relativePath)>;

    // Walks started again after an entry vanished, before the scan fails.
    static constexpr int maximumRestarts = 3;

    // Threads that walk the tree at once.
    static constexpr int maximumWalkers = 2;

    DownloadsFileScanner() = default;
    explicit DownloadsFileScanner(EntryListedHook entryListed, int walkers = maximumWalkers)
        : m_entryListed(std::move(entryListed)), m_walkers(std::clamp(walkers, 1, maximumWalkers))
    {
    }

    [[nodiscard]] std::expected<QList<DownloadFileSnapshot>, DownloadsFileScannerError>
    snapshots(const QString& root) const;

    // The item's path below the root ("a/b.txt"), when the item lies strictly below it and the
    // result is a valid relative path.
    [[nodiscard]] static std::optional<QString> relativePath(const QString& item, const QString& root);

    // Sorts by relative path in the scan's order: the user's collation (numeric, case-insensitive),
    // then code points; entries with the very same path keep their order.
    static void sortByRelativePath(QList<DownloadFileSnapshot>& snapshots);

private:
    EntryListedHook m_entryListed;
    int m_walkers = maximumWalkers;
};

} // namespace quorvel
