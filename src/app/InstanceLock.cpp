/*
 * Takes the claim to be the user's instance by preparing the folders and then locking a file, and
 * words the error when either step fails.
 */
#include "app/InstanceLock.h"

#include "platform/ExclusiveLockFile.h"
#include "platform/PosixFileSystem.h"

#include <cerrno>

namespace quorvel {

QString InstanceLockError::description() const
{
    switch (kind) {
    case Kind::alreadyRunning:
        return QCoreApplication::translate("InstanceLock",
                                           "Quorvel is already running for this user (its claim is held on %1).")
            .arg(detail);
    case Kind::unusableFolder:
        return QCoreApplication::translate("InstanceLock", "Cannot prepare the folders of the instance: %1")
            .arg(detail);
    case Kind::unusableLockFile:
        return QCoreApplication::translate("InstanceLock", "Cannot lock %1: %2")
            .arg(detail, PosixFileSystem::errorDescription(error));
    }
    return {};
}

std::expected<InstanceLock, InstanceLockError> InstanceLock::acquire(const RuntimeFolder& folder)
{
    // Comes before the claim, because a lock file cannot be created in a folder that does not
    // exist.
    if (auto prepared = folder.prepare(); !prepared)
        return std::unexpected(InstanceLockError{InstanceLockError::Kind::unusableFolder, prepared.error(), 0});
    auto descriptor = ExclusiveLockFile::claim(folder.lockFilePath());
    if (!descriptor) {
        // EWOULDBLOCK is how a non-waiting flock reports a lock held elsewhere. Any other errno,
        // such as EACCES, concerns the file itself and is spelled out by description().
        const auto kind = descriptor.error() == EWOULDBLOCK ? InstanceLockError::Kind::alreadyRunning
                                                            : InstanceLockError::Kind::unusableLockFile;
        return std::unexpected(InstanceLockError{kind, folder.lockFilePath(), descriptor.error()});
    }
    return InstanceLock(folder, std::move(*descriptor));
}

} // namespace quorvel
