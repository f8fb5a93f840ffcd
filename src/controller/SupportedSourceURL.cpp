#include "controller/SupportedSourceURL.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixPath.h"

#include <QStringList>

namespace quorvel {

bool isSupportedSourceURL(const QString& path, const QString& root, int maximumDepth)
{
    const auto below = PosixPath::componentsBelow(path, root);
    if (maximumDepth < 1 || !below || below->isEmpty() || below->size() > maximumDepth)
        return false;

    // Every folder between the root and the item must be a real directory.
    QString folder = PosixPath::standardized(root);
    for (qsizetype index = 0; index + 1 < below->size(); ++index) {
        folder = PosixPath::appending(folder, below->at(index));
        if (!FileSystemIdentity::identifier(folder, true, false))
            return false;
    }
    return true;
}

} // namespace quorvel
