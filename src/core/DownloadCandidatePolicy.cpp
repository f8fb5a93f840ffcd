/*
 * Decides whether an item may be filed, from its name and, for a snapshot, its type as well. The
 * suffixes are lower-cased once on construction and each tested name on its check, so case never
 * matters.
 */
#include "core/DownloadCandidatePolicy.h"

#include "core/TopLevelFileSnapshot.h"

#include <algorithm>

namespace quorvel {

QStringList DownloadCandidatePolicy::browserTemporarySuffixes()
{
    return {QStringLiteral(".crdownload"), QStringLiteral(".download"), QStringLiteral(".part"),
            QStringLiteral(".tmp")};
}

DownloadCandidatePolicy::DownloadCandidatePolicy(const QStringList& temporarySuffixes)
{
    for (const QString& suffix : temporarySuffixes)
        m_temporarySuffixes.append(suffix.toLower());
    // The browser suffixes end up as ".crdownload" (11), ".download" (9), ".part" (5), ".tmp" (4),
    // so a walk from the front meets the longest match first.
    std::sort(m_temporarySuffixes.begin(), m_temporarySuffixes.end(), [](const QString& a, const QString& b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        return a < b;
    });
}

bool DownloadCandidatePolicy::isEligible(const QString& fileName, bool isHidden, bool isDirectory) const
{
    // The dot is tested besides the flag because a caller may pass false for `isHidden`.
    if (isHidden || fileName.startsWith(u'.') || isDirectory)
        return false;
    return !hasTemporarySuffix(fileName);
}

bool DownloadCandidatePolicy::hasTemporarySuffix(const QString& fileName) const
{
    const QString lowered = fileName.toLower();
    // An empty suffix in the list would match every name.
    return std::ranges::any_of(m_temporarySuffixes, [&](const QString& suffix) { return lowered.endsWith(suffix); });
}

bool DownloadCandidatePolicy::isTemporarySuffix(QStringView text) const
{
    const QString lowered = text.toString().toLower();
    return m_temporarySuffixes.contains(lowered);
}

bool DownloadCandidatePolicy::isFileCandidate(const TopLevelFileSnapshot& snapshot) const
{
    return !snapshot.isSymbolicLink && snapshot.isRegularFile &&
           isEligible(snapshot.fileName, snapshot.isHidden, snapshot.isDirectory);
}

} // namespace quorvel
