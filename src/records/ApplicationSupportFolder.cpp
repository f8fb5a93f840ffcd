/*
 * Joins Qt's writable generic data location and the bundle identifier into one path, without
 * checking that the result exists.
 */
#include "records/ApplicationSupportFolder.h"

#include <QStandardPaths>

namespace quorvel::ApplicationSupportFolder {

std::optional<QString> path()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    return base + u'/' + QString::fromUtf16(bundleIdentifier);
}

} // namespace quorvel::ApplicationSupportFolder
