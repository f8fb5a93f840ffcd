#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The engine's view of a managed day folder record, with the migration intent saved for it.
struct ManagedFolderDescriptor
{
    QString dateIdentifier;
    QString relativePath; // current location below the Downloads folder
    std::optional<QString> directoryIdentity;
    std::optional<QString> pendingRelativePath;
    // The identity the target folder had when the intent was saved (the target existed).
    std::optional<QString> pendingDestinationIdentity;
    // The target did not exist when the intent was saved.
    bool pendingDestinationExpectedAbsent = false;

    [[nodiscard]] bool hasIntent() const { return pendingRelativePath.has_value(); }
    // A target path and exactly one expectation about what is there.
    [[nodiscard]] bool hasValidIntent() const
    {
        return pendingRelativePath && (pendingDestinationIdentity.has_value() != pendingDestinationExpectedAbsent);
    }

    friend bool operator==(const ManagedFolderDescriptor&, const ManagedFolderDescriptor&) = default;
};

} // namespace quorvel
