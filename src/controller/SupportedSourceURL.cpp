#include "controller/SupportedSourceURL.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixPath.h"

#include <QStringList>

namespace quorvel {

bool isSupportedSourceURL(const QString& path, const QString& root, int maximumDepth)
{
    if (maximumDepth < 1 || path.isEmpty() || root.isEmpty())
        return false;
    const QStringList rootComponents = PosixPath::components(PosixPath::standardized(root));
    const QStringList itemComponents = PosixPath::components(PosixPath::standardized(path));
    if (itemComponents.size() < rootComponents.size())
        return false;
    for (qsizetype i = 0; i < rootComponents.size(); ++i) {
        if (itemComponents[i] != rootComponents[i])
            return false;
    }
    const qsizetype depth = itemComponents.size() - rootComponents.size();
    if (depth < 1 || depth > maximumDepth)
        return false;

    // Walk up from the parent; every folder short of the root must be a real directory.
    for (qsizetype count = itemComponents.size() - 1; count > rootComponents.size(); --count) {
        const QString folder = u'/' + itemComponents.first(count).join(u'/');
        if (!FileSystemIdentity::identifier(folder, true, false))
            return false;
    }
    return true;
}

} // namespace quorvel
