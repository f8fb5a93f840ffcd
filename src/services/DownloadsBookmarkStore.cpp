/*
 * Keeps one folder authorisation in QSettings as compact JSON and checks it against the file
 * system whenever it is resolved. Saving builds the bytes with makeBookmark() and then writes
 * them; resolving decodes them, reads the folder's identity again and compares the two. Opening
 * access resolves first and hands the checked path to SecurityScopedFolderAccess. The mutex covers
 * each use of the shared settings object through this store.
 */
#include "services/DownloadsBookmarkStore.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixPath.h"
#include "services/SecurityScopedFolderAccess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvel {
namespace {

// makeBookmark() writes these keys and decodeBookmark() reads them; renaming one makes bookmarks
// already stored malformed.
const QString pathKey = QStringLiteral("path");
const QString identityKey = QStringLiteral("identity");

struct SavedFolder
{
    QString path;
    QString identity;
};

// Accepts only what can be checked later: a JSON object with both members as strings. Anything
// else gives nothing, which resolveBookmark() reports as malformedBookmark.
std::optional<SavedFolder> decodeBookmark(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(pathKey);
    const QJsonValue identity = object.value(identityKey);
    if (!path.isString() || !identity.isString())
        return std::nullopt;
    SavedFolder folder{path.toString(), identity.toString()};
    // The path must be absolute and already in standard form, so "Downloads" is refused for
    // lacking the leading slash.
    if (!folder.path.startsWith(u'/') || PosixPath::standardized(folder.path) != folder.path)
        return std::nullopt;
    // Checking the identity's form here makes a damaged one count as a malformed bookmark, not as
    // a replaced folder.
    if (!FileSystemIdentity::components(folder.identity))
        return std::nullopt;
    return folder;
}

} // namespace

DownloadsBookmarkStore::DownloadsBookmarkStore(QSettings& defaults, QString bookmarkKey)
    : m_defaults(defaults), m_bookmarkKey(std::move(bookmarkKey))
{
}

std::expected<QByteArray, DownloadsBookmarkError> DownloadsBookmarkStore::makeBookmark(const QString& folder)
{
    const auto refused =
        std::unexpected(DownloadsBookmarkError{DownloadsBookmarkError::Kind::unableToCreateBookmark, folder});
    if (folder.isEmpty())
        return refused;
    // A Downloads folder that is a link to another disk is authorised as the folder it leads to.
    const QString resolved = PosixPath::resolvingSymlinks(folder);
    // resolveBookmark() passes the same two flags; they must stay the same in both places for the
    // identities to be comparable.
    const auto identity = FileSystemIdentity::identifier(resolved, true, false);
    if (!identity)
        return refused;
    const QJsonObject object{{pathKey, resolved}, {identityKey, *identity}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::expected<void, DownloadsBookmarkError> DownloadsBookmarkStore::saveBookmark(const QString& folder)
{
    // Built before the lock is taken, so the file system is not queried under it, and a refused
    // folder returns before the settings are touched.
    const auto bookmark = makeBookmark(folder);
    if (!bookmark)
        return std::unexpected(bookmark.error());
    const std::lock_guard guard(m_lock);
    m_defaults.setValue(m_bookmarkKey, *bookmark);
    // setValue() changes the settings in memory; sync() attempts the write, so the status is read
    // after it.
    m_defaults.sync();
    if (m_defaults.status() == QSettings::AccessError)
        return std::unexpected(DownloadsBookmarkError{DownloadsBookmarkError::Kind::unableToStoreBookmark, {}});
    return {};
}

std::expected<void, DownloadsBookmarkError> DownloadsBookmarkStore::refreshBookmark(const QString& folder)
{
    // saveBookmark() takes the lock itself. The mutex is not recursive, so locking here too would
    // deadlock.
    return saveBookmark(folder);
}

bool DownloadsBookmarkStore::hasSavedBookmark() const
{
    const std::lock_guard guard(m_lock);
    // Tests the type, not mere presence: a string under this key does not count as a bookmark,
    // just as in resolveBookmark().
    return m_defaults.value(m_bookmarkKey).typeId() == QMetaType::QByteArray;
}

std::expected<SecurityScopedBookmarkResolution, DownloadsBookmarkError>
DownloadsBookmarkStore::resolveBookmark([[maybe_unused]] bool rebuildIfStale) const
{
    using Kind = DownloadsBookmarkError::Kind;
    const std::lock_guard guard(m_lock);
    const QVariant stored = m_defaults.value(m_bookmarkKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return std::unexpected(DownloadsBookmarkError{Kind::noSavedBookmark, {}});
    const auto saved = decodeBookmark(stored.toByteArray());
    if (!saved)
        return std::unexpected(DownloadsBookmarkError{Kind::malformedBookmark, {}});

    // No identity at the saved path means the folder is missing; a different one, tested next,
    // means that something else now stands there.
    const auto current = FileSystemIdentity::identifier(saved->path, true, false);
    if (!current)
        return std::unexpected(DownloadsBookmarkError{Kind::authorizedFolderMissing, saved->path});
    if (*current != saved->identity)
        return std::unexpected(DownloadsBookmarkError{Kind::authorizedFolderReplaced, saved->path});
    // The bookmark names the folder itself, not a description that could drift, so it is never stale.
    return SecurityScopedBookmarkResolution{saved->path, false, false};
}

std::expected<std::unique_ptr<SecurityScopedFolderAccess>, DownloadsBookmarkError>
DownloadsBookmarkStore::beginAccessingDownloadsFolder(bool rebuildIfStale, bool requireSecurityScope) const
{
    // resolveBookmark() has released the lock by the time it returns, so access is opened without
    // holding it.
    const auto resolution = resolveBookmark(rebuildIfStale);
    if (!resolution)
        return std::unexpected(resolution.error());
    return SecurityScopedFolderAccess::begin(resolution->url, requireSecurityScope);
}

void DownloadsBookmarkStore::clearBookmark()
{
    const std::lock_guard guard(m_lock);
    m_defaults.remove(m_bookmarkKey);
    m_defaults.sync();
}

} // namespace quorvel
