/*
 * Finds the Downloads folder through Qt and compares other folders with it by resolved path.
 */
#include "services/StandardDownloadsFolder.h"

#include "platform/PosixPath.h"

#include <QStandardPaths>

namespace quorvel::StandardDownloadsFolder {

std::optional<QString> resolvedPath()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        return std::nullopt;
    return PosixPath::resolvingSymlinks(downloads);
}

bool isStandardDownloadsFolder(const QString& folder)
{
    const auto downloads = resolvedPath();
    // Both sides are resolved alike, so a link matches its target; an empty folder text never
    // matches.
    return downloads && !folder.isEmpty() && PosixPath::resolvingSymlinks(folder) == *downloads;
}

} // namespace quorvel::StandardDownloadsFolder
