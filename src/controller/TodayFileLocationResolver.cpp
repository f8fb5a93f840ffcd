/*
 * Turns a listed item back into a usable path through a chain of checks, with the file system
 * identity compared last. The first failed check ends it with nullopt, so the caller cannot tell
 * which one refused.
 */
#include "controller/TodayFileLocationResolver.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixPath.h"
#include "records/AuthorizedRootContainment.h"

namespace quorvel::TodayFileLocationResolver {

std::optional<QString> existingItemURL(const TodayFileItem& item, const QString& root)
{
    if (!item.id.startsWith(u'/'))
        return std::nullopt;
    // The later checks and the returned value use this standardised form, not the raw id.
    const QString path = PosixPath::standardized(item.id);
    if (PosixPath::lastComponent(path) != item.name)
        return std::nullopt;
    if (!isInsideAuthorizedRoot(path, root))
        return std::nullopt;
    const std::optional<QString> current =
        FileSystemIdentity::identifier(path, /*requireDirectory=*/false, /*allowSymbolicLink=*/false);
    if (!current || !FileSystemIdentity::matches(item.fileSystemIdentity, *current))
        return std::nullopt;
    return path;
}

bool isInsideAuthorizedRoot(const QString& path, const QString& root)
{
    return AuthorizedRootContainment::isInsideAuthorizedRoot(path, root);
}

} // namespace quorvel::TodayFileLocationResolver
