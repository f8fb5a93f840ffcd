#pragma once

#include <QString>

namespace quorvel {

// Why this process could not become the running instance.
struct InstanceLockError
{
    enum class Kind {
        alreadyRunning,   // another process holds the claim
        unusableFolder,   // the runtime folder is foreign or open to others, or a folder cannot be made
        unusableLockFile, // the lock file cannot be opened or locked (errno in `error`)
    };

    Kind kind = Kind::alreadyRunning;
    QString detail; // the folder's complaint, or the lock file's path
    int error = 0;

    [[nodiscard]] QString description() const;
};

} // namespace quorvel
