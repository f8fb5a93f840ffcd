#pragma once

#include "core/ManagedFolderDescriptor.h"

#include <QString>

#include <optional>

namespace quorvel {

// Outcomes of one migration call, in their stored order.
enum class ManagedFolderMigrationState { unchanged, moved, sourceMissing, cancelled, failed };

struct ManagedFolderMigrationResult
{
    ManagedFolderDescriptor descriptor; // as passed in
    // The pending path when there is one, else the routed path; the current path when the day is invalid.
    QString expectedRelativePath;
    QString sourcePath;      // the standardised root when the paths are invalid
    QString destinationPath; // the standardised root when the paths are invalid
    ManagedFolderMigrationState state = ManagedFolderMigrationState::failed;
    std::optional<QString> errorMessage; // for failed and cancelled

    friend bool operator==(const ManagedFolderMigrationResult&, const ManagedFolderMigrationResult&) = default;
};

} // namespace quorvel
