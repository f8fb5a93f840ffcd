#pragma once

#include <QString>

namespace quorvel {

// Why the Downloads folder authorisation could not be saved, resolved or opened. The texts are English
// because they stand in for the platform's own error messages.
struct DownloadsBookmarkError
{
    enum class Kind {
        unableToStartSecurityScopedAccess, // path: the folder
        noSavedBookmark,                   // no path
        unableToCreateBookmark,            // path: the folder that was to be authorised
        unableToStoreBookmark,             // no path: the preferences could not be written
        malformedBookmark,                 // no path: the stored bytes do not name a folder
        authorizedFolderMissing,           // path: where the authorised folder was
        authorizedFolderReplaced,          // path: where a different folder now stands
    };

    Kind kind = Kind::noSavedBookmark;
    QString path;

    // The user-facing text, naming the folder's path where there is one.
    [[nodiscard]] QString description() const;

    friend bool operator==(const DownloadsBookmarkError&, const DownloadsBookmarkError&) = default;
};

} // namespace quorvel
