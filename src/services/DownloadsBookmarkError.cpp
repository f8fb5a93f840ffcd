#include "services/DownloadsBookmarkError.h"

namespace quorvel {

QString DownloadsBookmarkError::description() const
{
    switch (kind) {
    case Kind::unableToStartSecurityScopedAccess:
        return QStringLiteral("Unable to access the authorized folder at ") + path + u'.';
    case Kind::noSavedBookmark:
        return QStringLiteral("No Downloads folder authorization has been saved.");
    case Kind::unableToCreateBookmark:
        return QStringLiteral("Unable to authorize the folder at ") + path +
               QStringLiteral(": it is not an accessible folder.");
    case Kind::unableToStoreBookmark:
        return QStringLiteral("Unable to save the Downloads folder authorization in the preferences.");
    case Kind::malformedBookmark:
        return QStringLiteral("The saved Downloads folder authorization is unreadable.");
    case Kind::authorizedFolderMissing:
        return QStringLiteral("The authorized Downloads folder is no longer at ") + path + u'.';
    case Kind::authorizedFolderReplaced:
        return QStringLiteral("The folder at ") + path + QStringLiteral(" is not the authorized Downloads folder.");
    }
    return {};
}

} // namespace quorvel
