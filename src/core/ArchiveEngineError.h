#pragma once

#include <QString>

namespace quorvel {

// A failure of the engine that names the item it concerns.
struct ArchiveEngineError
{
    enum class Kind {
        destinationIsNotDirectory,
        destinationIdentityChanged,
        directoryIdentityUnavailable,
        sourceIsNotDirectory,
        sourceIdentityChanged,
        sourceIsBusy,
        unsafeDestination,
        cancelled,
    };

    Kind kind;
    QString path; // empty for `cancelled`

    // The user-facing text: a fixed prefix and the item's name (its full path for an unsafe destination).
    [[nodiscard]] QString description() const;
};

} // namespace quorvel
