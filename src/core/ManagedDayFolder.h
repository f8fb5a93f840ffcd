#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// A day folder the system created and owns, with any planned but unconfirmed migration of it.
struct ManagedDayFolder
{
    QString id; // always equal to dateIdentifier: the key the folder is stored under
    QString dateIdentifier;
    QString relativePath;
    std::optional<QString> directoryIdentity;
    std::optional<QString> pendingRelativePath;
    std::optional<QString> pendingDestinationIdentity;
    bool pendingDestinationExpectedAbsent = false;

    ManagedDayFolder() = default;
    ManagedDayFolder(QString dateIdentifier, QString relativePath, std::optional<QString> directoryIdentity,
                     std::optional<QString> pendingRelativePath = std::nullopt,
                     std::optional<QString> pendingDestinationIdentity = std::nullopt,
                     bool pendingDestinationExpectedAbsent = false)
        : id(dateIdentifier), dateIdentifier(std::move(dateIdentifier)), relativePath(std::move(relativePath)),
          directoryIdentity(std::move(directoryIdentity)), pendingRelativePath(std::move(pendingRelativePath)),
          pendingDestinationIdentity(std::move(pendingDestinationIdentity)),
          pendingDestinationExpectedAbsent(pendingDestinationExpectedAbsent)
    {
    }

    friend bool operator==(const ManagedDayFolder&, const ManagedDayFolder&) = default;
};

} // namespace quorvel
