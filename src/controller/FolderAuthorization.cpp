/*
 * Controls which folder may be worked in and holds the access to it. A saved authorisation is
 * opened and tested by `openSavedAuthorization`, which changes nothing in the context; only
 * `adoptAccess` then publishes the folder there, and `dropAccess` takes it away again. The home
 * folder and "/" are recognised by device and inode instead of by their spelling. At most one
 * access is held at a time, and it is stopped before it is replaced or released.
 */
#include "controller/FolderAuthorization.h"

#include "controller/ControllerContext.h"
#include "controller/QuorvelControllerError.h"
#include "platform/DirectoryReadability.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "services/FolderChooser.h"
#include "services/SecurityScopedFolderAccess.h"
#include "services/StandardDownloadsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quorvel {

namespace {

// An inode number is unique only within its file system, so both values are needed to tell two
// folders apart.
struct DirectoryIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const DirectoryIdentity&) const = default;
};

// What `path` leads to, every link and ".." followed by the system; absent when it leads nowhere.
std::optional<DirectoryIdentity> identityReachedBy(const QString& path)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(PosixPath::encode(path).constData(), &status) != 0)
        return std::nullopt;
    return DirectoryIdentity{status.st_dev, status.st_ino};
}

} // namespace

// `chooser` may be null, in which case `chooseFolder` answers as if cancelled.
FolderAuthorization::FolderAuthorization(ControllerContext& context, FolderChooser* chooser, QObject* parent)
    : QObject(parent), m_context(context), m_chooser(chooser),
      m_bookmarkStore(context.preferences.settings(), QString::fromUtf16(DownloadsBookmarkStore::defaultBookmarkKey))
{
}

FolderAuthorization::~FolderAuthorization()
{
    dropAccess();
}

std::expected<void, QString> FolderAuthorization::saveBookmark(const QString& folder)
{
    if (auto saved = m_bookmarkStore.saveBookmark(folder); !saved)
        return std::unexpected(saved.error().description());
    return {};
}

std::expected<std::unique_ptr<SecurityScopedFolderAccess>, AuthorizationFailure>
FolderAuthorization::openSavedAuthorization() const
{
    auto access = m_bookmarkStore.beginAccessingDownloadsFolder(/*rebuildIfStale=*/true, /*requireSecurityScope=*/true);
    if (!access)
        return std::unexpected(AuthorizationFailure{access.error().description()});
    std::unique_ptr<SecurityScopedFolderAccess> opened = std::move(*access);
    const QString folder = opened->url();

    // The access is already open at this point, so every refusal below has to stop it before
    // handing back the reason.
    auto refuse = [&opened](const QString& reason, bool folderRefused = false) {
        opened->stop();
        return std::unexpected(AuthorizationFailure{reason, folderRefused});
    };
    // Comes before the Downloads test, because the home folder may itself be set as the download
    // folder and would pass there. Only this refusal sets `folderRefused`; the later ones can be
    // temporary and leave it false.
    if (const auto refusal = refusalOf(folder))
        return refuse(*refusal, /*folderRefused=*/true);
    if (!isStandardDownloadsFolder(folder))
        return refuse(
            QuorvelControllerError{QuorvelControllerError::Kind::authorizedFolderIsNotCurrentDownloads}.description());
    if (!QFileInfo(folder).isDir())
        return refuse(QuorvelControllerError{QuorvelControllerError::Kind::authorizedFolderUnavailable}.description());
    // A folder can exist and still not be readable, so it is actually listed once.
    if (auto listed = DirectoryReadability::listOnce(folder); !listed)
        return refuse(PosixFileSystem::errorDescription(listed.error()));
    return opened;
}

// `access` must not be null, as its path is read right after the move.
void FolderAuthorization::adoptAccess(std::unique_ptr<SecurityScopedFolderAccess> access)
{
    if (m_folderAccess)
        m_folderAccess->stop();
    m_folderAccess = std::move(access);
    const QString folder = PosixPath::standardized(m_folderAccess->url());
    m_context.downloadsPath = folder;
    m_context.state.setHasFolderAccess(true);
    m_context.state.setFolderDisplayName(displayPath(folder));
}

// Harmless to repeat or to call with no access held. The access flag and display name in the state
// stay as they are; the caller updates them.
void FolderAuthorization::dropAccess()
{
    if (m_folderAccess)
        m_folderAccess->stop();
    m_folderAccess.reset();
    m_context.downloadsPath.reset();
}

QCoro::Task<std::optional<QString>> FolderAuthorization::chooseFolder() const
{
    if (!m_chooser)
        co_return std::nullopt;
    FolderChooserRequest request;
    request.title = tr("授权 Quorvel 访问“下载”文件夹");
    request.message = tr("请选择当前用户的“下载”文件夹。Quorvel 整理顶层文件与已识别的解压文件夹；"
                         "深度整理仅在你再次确认后处理下一层文件夹中的文件。");
    request.confirmButtonText = tr("授权");
    request.startFolder = StandardDownloadsFolder::resolvedPath();
    co_return co_await m_chooser->chooseFolder(std::move(request));
}

std::optional<QString> FolderAuthorization::refusalOf(const QString& folder, const QString& home,
                                                      const QString& standardDownloads)
{
    const auto chosen = identityReachedBy(folder);
    // Absent here means only that nothing forbids the folder, not that it is usable: a path
    // leading nowhere has no identity to compare.
    if (!chosen)
        return std::nullopt;
    QString refusal;
    // `chosen` holds a value here, so a home path that leads nowhere compares as different and
    // never matches by accident.
    if (chosen == identityReachedBy(QStringLiteral("/")))
        refusal = tr("Quorvel 不整理根文件夹 /。");
    else if (chosen == identityReachedBy(home))
        refusal = tr("Quorvel 不整理主文件夹 %1 本身。").arg(PosixPath::standardized(folder));
    else
        return std::nullopt;
    // With XDG_DOWNLOAD_DIR set to "$HOME", choosing the same folder again could not help, so the
    // text adds how to change the setting.
    if (identityReachedBy(standardDownloads) == chosen)
        refusal += tr("当前用户的“下载”文件夹被设为了它（停用 xdg-user-dirs 时会这样）：请在 "
                      "~/.config/user-dirs.dirs 中把 XDG_DOWNLOAD_DIR 设为单独的文件夹，例如 "
                      "\"$HOME/Downloads\"，然后重新授权。");
    return refusal;
}

std::optional<QString> FolderAuthorization::refusalOf(const QString& folder)
{
    return refusalOf(folder, QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

bool FolderAuthorization::isStandardDownloadsFolder(const QString& folder)
{
    return StandardDownloadsFolder::isStandardDownloadsFolder(folder);
}

// With the home "/home/al" (8 characters), "/home/al/Downloads" becomes "~/Downloads" and the home
// itself "~". In "/home/alice/Downloads" the character at index 8 is "i", not a slash, so the path
// is returned in full, standardised. A home that is empty or "/" never shortens anything.
QString FolderAuthorization::displayPath(const QString& path, const QString& homePath)
{
    const QString home = PosixPath::standardized(homePath);
    const QString standardized = PosixPath::standardized(path);
    // A whole component must match: "/home/al" is not the home of "/home/alice/Downloads".
    const bool insideHome = home.size() > 1 && standardized.startsWith(home) &&
                            (standardized.size() == home.size() || standardized.at(home.size()) == u'/');
    return insideHome ? u'~' + standardized.mid(home.size()) : standardized;
}

QString FolderAuthorization::displayPath(const QString& path)
{
    return displayPath(path, QDir::homePath());
}

} // namespace quorvel
