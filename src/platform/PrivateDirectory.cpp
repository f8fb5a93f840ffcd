/*
 * Creates or checks a folder reserved for the current user and words the reasons for refusing one.
 * ensure() tries mkdir first, then opens whatever is at the path and tests type, owner and mode on
 * that descriptor, in that order. The first failed test decides the error kind, which
 * description() turns into a translated sentence.
 */
#include "platform/PrivateDirectory.h"

#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {

QString PrivateDirectoryError::description() const
{
    // Only the first two kinds print the errno text; the others explain themselves from the path.
    switch (kind) {
    case Kind::cannotCreate:
        return QCoreApplication::translate("PrivateDirectory", "Cannot create the folder %1: %2")
            .arg(path, PosixFileSystem::errorDescription(error));
    case Kind::cannotOpen:
        return QCoreApplication::translate("PrivateDirectory", "Cannot open the folder %1: %2")
            .arg(path, PosixFileSystem::errorDescription(error));
    case Kind::notADirectory:
        return QCoreApplication::translate("PrivateDirectory", "%1 is not a folder (a symbolic link is not accepted).")
            .arg(path);
    case Kind::ownedByAnotherUser:
        return QCoreApplication::translate("PrivateDirectory", "The folder %1 belongs to another user.").arg(path);
    case Kind::accessibleByOthers:
        return QCoreApplication::translate("PrivateDirectory",
                                           "The folder %1 is open to other users; it must have mode 0700.")
            .arg(path);
    }
    return {};
}

namespace PrivateDirectory {

std::expected<void, PrivateDirectoryError> ensure(const QString& path)
{
    const QByteArray encoded = PosixPath::encode(path);
    // Trying mkdir at once leaves no gap between a test for existence and the creation. `created`
    // also limits the later fchmod to a folder made here: a umask of 0277 would leave it at 0500,
    // and fchmod restores 0700.
    const bool created = ::mkdir(encoded.constData(), 0700) == 0;
    if (!created && errno != EEXIST)
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::cannotCreate, path, errno});

    // Checked through a descriptor, so the folder inspected is the one that stays at the path.
    UniqueFd folder(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        const int error = errno;
        // With these open flags a plain file or a final symbolic link ends up here, so it is
        // reported as the wrong kind of object and not as a failed open.
        if (error == ENOTDIR || error == ELOOP)
            return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::notADirectory, path, error});
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::cannotOpen, path, error});
    }
    // The umask may have taken away more than it should; it can never have added anything.
    if (created && ::fchmod(folder.get(), 0700) != 0)
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::cannotOpen, path, errno});
    struct ::stat status
    {
    };
    if (::fstat(folder.get(), &status) != 0)
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::cannotOpen, path, errno});
    if (!S_ISDIR(status.st_mode))
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::notADirectory, path, 0});
    // The effective user is compared because a folder made by mkdir gets that owner, not the real
    // user. No system call failed here, so the error is 0.
    if (status.st_uid != ::geteuid())
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::ownedByAnotherUser, path, 0});
    // Mode 0750 leaves 0050 under this mask and is refused; 0700 leaves 0. The owner's own bits
    // are not tested, so 0500 passes as well.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return std::unexpected(PrivateDirectoryError{PrivateDirectoryError::Kind::accessibleByOthers, path, 0});
    return {};
}

} // namespace PrivateDirectory

} // namespace quorvel
