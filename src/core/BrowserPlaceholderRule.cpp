/*
 * Recognises an empty file that a browser puts in place of a download by finding a matching
 * partial download beside it.
 */
#include "core/BrowserPlaceholderRule.h"

#include "core/TopLevelFileSnapshot.h"

#include <algorithm>

namespace quorvel {

bool BrowserPlaceholderRule::isPartialDownloadOf(const QString& partialName, const QString& fileName) const
{
    if (fileName.isEmpty() || !m_policy.hasTemporarySuffix(partialName))
        return false;
    // The whole name followed by nothing but a temporary suffix matches.
    if (partialName.startsWith(fileName) &&
        m_policy.isTemporarySuffix(QStringView(partialName).sliced(fileName.size())))
        return true;
    // A leading dot starts no extension: the stem would be empty.
    const qsizetype lastDot = fileName.lastIndexOf(u'.');
    // For "report.pdf" the last dot is at 6, so a temporary name starting with "report." matches;
    // ".profile" has it at 0 and does not.
    return lastDot > 0 && partialName.startsWith(QStringView(fileName).first(lastDot + 1));
}

bool BrowserPlaceholderRule::isPlaceholder(const TopLevelFileSnapshot& file,
                                           const QList<TopLevelFileSnapshot>& folderItems) const
{
    if (!file.isRegularFile || file.isSymbolicLink || file.size != 0u)
        return false;
    return std::ranges::any_of(folderItems, [&](const TopLevelFileSnapshot& item) {
        return isPartialDownloadOf(item.fileName, file.fileName);
    });
}

} // namespace quorvel
