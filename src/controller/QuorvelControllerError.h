#pragma once

#include <QString>

namespace quorvel {

// Errors of folder authorisation and migration.
struct QuorvelControllerError
{
    enum class Kind {
        authorizedFolderUnavailable,
        authorizedFolderIsNotCurrentDownloads,
        managedFolderIdentityUnavailable,
    };

    Kind kind;

    [[nodiscard]] QString description() const;
};

} // namespace quorvel
