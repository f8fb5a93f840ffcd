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
    std::sort(m_temporarySuffixes.begin(), m_temporarySuffixes.end(), [](const QString& a, const QString& b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        return a < b;
    });
}

bool DownloadCandidatePolicy::isEligible(const QString& fileName, bool isHidden, bool isDirectory) const
{
    if (isHidden || fileName.startsWith(u'.') || isDirectory)
        return false;
    const QString lowered = fileName.toLower();
    return std::none_of(m_temporarySuffixes.cbegin(), m_temporarySuffixes.cend(),
                        [&](const QString& suffix) { return lowered.endsWith(suffix); });
}

bool DownloadCandidatePolicy::isFileCandidate(const TopLevelFileSnapshot& snapshot) const
{
    return !snapshot.isSymbolicLink && snapshot.isRegularFile &&
           isEligible(snapshot.fileName, snapshot.isHidden, snapshot.isDirectory);
}

} // namespace quorvel
