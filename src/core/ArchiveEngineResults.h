#pragma once

#include "core/ArchiveDay.h"

#include <QString>

#include <optional>

namespace quorvel {

struct ArchiveFolderPreparationResult
{
    ArchiveDay sourceDay;
    QString relativeFolderPath;
    QString folderPath; // the day folder; the standardised root when the route was invalid
    std::optional<QString> directoryIdentity;
    // The day folder's date marker as read (existing folder) or as written (new folder).
    std::optional<QString> ownershipDateIdentifier;
    bool wasCreated = false;
    bool succeeded = false;
    std::optional<QString> errorMessage;

    friend bool operator==(const ArchiveFolderPreparationResult&, const ArchiveFolderPreparationResult&) = default;
};

struct ArchiveFileMoveResult
{
    QString sourcePath;
    // Final location on success; otherwise the chosen destination, or the standardised root when the
    // source or route was rejected before a destination existed.
    QString destinationPath;
    ArchiveDay sourceDay;
    QString relativeFolderPath;
    bool succeeded = false;
    std::optional<QString> errorMessage;

    friend bool operator==(const ArchiveFileMoveResult&, const ArchiveFileMoveResult&) = default;
};

} // namespace quorvel
