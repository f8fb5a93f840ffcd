#pragma once

#include "core/DownloadCandidatePolicy.h"

#include <QList>
#include <QString>

namespace quorvel {

struct TopLevelFileSnapshot;

// A browser may create an empty file under the download's final name while the data grows in a
// partial file beside it ("ff.bin" beside "ff.jihR-NxY.bin.part", or "ff.bin.part"), and then rename
// the partial file over it. Such an empty file is not a finished download.
class BrowserPlaceholderRule
{
public:
    BrowserPlaceholderRule() = default;
    explicit BrowserPlaceholderRule(DownloadCandidatePolicy policy) : m_policy(std::move(policy)) {}

    // A name with a temporary-download suffix that is either `fileName` plus that suffix or begins
    // with `fileName` up to its last "." followed by ".".
    [[nodiscard]] bool isPartialDownloadOf(const QString& partialName, const QString& fileName) const;

    // An empty regular file with such a partial download among the items of its own folder.
    [[nodiscard]] bool isPlaceholder(const TopLevelFileSnapshot& file,
                                     const QList<TopLevelFileSnapshot>& folderItems) const;

private:
    DownloadCandidatePolicy m_policy;
};

} // namespace quorvel
