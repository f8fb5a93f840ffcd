/*
 * Turns an error's kind into one translated sentence, with the folder's path filled in for the
 * kinds that carry one.
 */
#include "services/DownloadsBookmarkError.h"

#include <QCoreApplication>

namespace quorvel {

QString DownloadsBookmarkError::description() const
{
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // kind that has no text yet.
    switch (kind) {
    // The path is filled in after translation, so the lookup text stays constant and a translation
    // can place %1 where its grammar needs it.
    case Kind::unableToStartSecurityScopedAccess:
        return QCoreApplication::translate("DownloadsBookmarkError", "Unable to access the authorized folder at %1.")
            .arg(path);
    case Kind::noSavedBookmark:
        return QCoreApplication::translate("DownloadsBookmarkError",
                                           "No Downloads folder authorization has been saved.");
    case Kind::unableToCreateBookmark:
        return QCoreApplication::translate("DownloadsBookmarkError",
                                           "Unable to authorize the folder at %1: it is not an accessible folder.")
            .arg(path);
    case Kind::unableToStoreBookmark:
        return QCoreApplication::translate("DownloadsBookmarkError",
                                           "Unable to save the Downloads folder authorization in the preferences.");
    case Kind::malformedBookmark:
        return QCoreApplication::translate("DownloadsBookmarkError",
                                           "The saved Downloads folder authorization is unreadable.");
    case Kind::authorizedFolderMissing:
        return QCoreApplication::translate("DownloadsBookmarkError",
                                           "The authorized Downloads folder is no longer at %1.")
            .arg(path);
    case Kind::authorizedFolderReplaced:
        return QCoreApplication::translate("DownloadsBookmarkError",
                                           "The folder at %1 is not the authorized Downloads folder.")
            .arg(path);
    }
    // Reached only when kind holds a value outside the enumeration.
    return {};
}

} // namespace quorvel
