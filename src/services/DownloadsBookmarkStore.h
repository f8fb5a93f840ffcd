#pragma once

#include "services/DownloadsBookmarkError.h"
#include "services/SecurityScopedBookmarkResolution.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>
#include <mutex>

class QSettings;

namespace quorvel {

class SecurityScopedFolderAccess;

// Saves, tests, resolves and clears the user's authorisation of the Downloads folder. The bookmark is a
// small JSON object naming the folder's resolved path and its file-system identity, so a folder that was
// moved away or replaced at that path is never taken for the authorised one. Callable from any thread.
class DownloadsBookmarkStore
{
public:
    static constexpr char16_t defaultBookmarkKey[] = u"Quorvel.DownloadsSecurityScopedBookmark";

    // Keeps both; nothing is read until asked. `defaults` must outlive the store.
    DownloadsBookmarkStore(QSettings& defaults, QString bookmarkKey);

    // Bookmarks `folder` (symbolic links resolved) and stores it in place of any earlier one. On failure
    // the stored value is unchanged.
    [[nodiscard]] std::expected<void, DownloadsBookmarkError> saveBookmark(const QString& folder);
    // Same as saveBookmark().
    [[nodiscard]] std::expected<void, DownloadsBookmarkError> refreshBookmark(const QString& folder);

    // True when a bookmark value is stored; its bytes are not examined.
    [[nodiscard]] bool hasSavedBookmark() const;

    // The folder of the saved bookmark, after checking that the same directory is still at its path.
    // Linux bookmarks never go stale, so nothing is ever rebuilt and nothing is written.
    [[nodiscard]] std::expected<SecurityScopedBookmarkResolution, DownloadsBookmarkError>
    resolveBookmark(bool rebuildIfStale) const;

    // Resolves as resolveBookmark() does, then opens access to the folder; the caller keeps the token for as
    // long as it works in the folder and stops it before dropping or replacing it.
    [[nodiscard]] std::expected<std::unique_ptr<SecurityScopedFolderAccess>, DownloadsBookmarkError>
    beginAccessingDownloadsFolder(bool rebuildIfStale, bool requireSecurityScope) const;

    // Removes the stored bookmark; nothing else is touched.
    void clearBookmark();

    // The bookmark bytes of `folder`: its resolved path and directory identity.
    [[nodiscard]] static std::expected<QByteArray, DownloadsBookmarkError> makeBookmark(const QString& folder);

private:
    QSettings& m_defaults;
    const QString m_bookmarkKey;
    mutable std::mutex m_lock;
};

} // namespace quorvel
