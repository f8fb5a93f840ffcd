#pragma once

#include "services/DownloadsBookmarkStore.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <expected>
#include <memory>
#include <optional>

namespace quorvel {

class FolderChooser;
class SecurityScopedFolderAccess;
struct ControllerContext;

// Why a saved authorisation could not be opened.
struct AuthorizationFailure
{
    QString description;
    // The folder may never be authorised, so the saved authorisation is worth nothing.
    bool folderRefused = false;
};

// The one Downloads folder the user authorised: choosing it, saving and opening the saved
// authorisation, and holding its access while the controller works in it. The facade decides
// what else has to stop or start around these steps.
class FolderAuthorization : public QObject
{
    Q_OBJECT

public:
    FolderAuthorization(ControllerContext& context, FolderChooser* chooser, QObject* parent = nullptr);
    ~FolderAuthorization() override;

    [[nodiscard]] bool hasSavedBookmark() const { return m_bookmarkStore.hasSavedBookmark(); }
    // Saves an authorisation of `folder` in place of any earlier one; the error's text on failure.
    [[nodiscard]] std::expected<void, QString> saveBookmark(const QString& folder);
    void clearBookmark() { m_bookmarkStore.clearBookmark(); }

    // Opens the saved authorisation and proves the folder may be authorised, is the user's
    // Downloads folder and can be listed. Nothing changes here: the caller adopts the access it
    // returns.
    [[nodiscard]] std::expected<std::unique_ptr<SecurityScopedFolderAccess>, AuthorizationFailure>
    openSavedAuthorization() const;
    // Makes the opened folder the working folder, stopping the access it replaces.
    void adoptAccess(std::unique_ptr<SecurityScopedFolderAccess> access);
    // Stops and drops the working folder's access; the folder is no longer known.
    void dropAccess();

    // The folder the user picks in the modal chooser; absent when cancelled or no chooser exists.
    [[nodiscard]] QCoro::Task<std::optional<QString>> chooseFolder() const;

    // Why `folder` may never be authorised, as the text to show; absent when nothing forbids it.
    // The home folder and "/" are refused however they are reached: the folder is compared by
    // identity, links and ".." followed as the system follows them. xdg-user-dirs names the home
    // folder as the download folder when it is turned off, and organising the whole home folder is
    // never meant; the text says how to leave that state when `standardDownloads` is the folder.
    [[nodiscard]] static std::optional<QString> refusalOf(const QString& folder, const QString& home,
                                                          const QString& standardDownloads);
    // The same for the current user's home and download folder.
    [[nodiscard]] static std::optional<QString> refusalOf(const QString& folder);
    // True when `folder`, links resolved, is the user's Downloads folder.
    [[nodiscard]] static bool isStandardDownloadsFolder(const QString& folder);
    // "~" + the rest when the path lies in the home folder, otherwise the path unchanged.
    [[nodiscard]] static QString displayPath(const QString& path, const QString& homePath);
    [[nodiscard]] static QString displayPath(const QString& path);

private:
    ControllerContext& m_context;
    FolderChooser* m_chooser;
    DownloadsBookmarkStore m_bookmarkStore;
    std::unique_ptr<SecurityScopedFolderAccess> m_folderAccess;
};

} // namespace quorvel
