#pragma once

#include <QString>

namespace quorvel {

// Why a folder that must be ours alone cannot be used.
struct PrivateDirectoryError
{
    enum class Kind {
        cannotCreate,       // mkdir failed (errno in `error`)
        cannotOpen,         // it exists but cannot be opened as a folder (errno in `error`)
        notADirectory,      // something else, a symbolic link included, is at the path
        ownedByAnotherUser, // another user could replace what we put there
        accessibleByOthers, // group or others have some access
    };

    Kind kind = Kind::cannotCreate;
    QString path;
    int error = 0;

    [[nodiscard]] QString description() const;
};

} // namespace quorvel
