#pragma once

#include <QString>

namespace quorvel {

// A folder of the earlier day layout, shown without doubt to be the folder of one day.
struct LegacyManagedFolderCandidate
{
    QString dateIdentifier; // "YYYY-MM-DD"
    QString relativePath;   // below the Downloads folder, "/"-separated
    QString directoryIdentity;

    friend bool operator==(const LegacyManagedFolderCandidate&, const LegacyManagedFolderCandidate&) = default;
};

} // namespace quorvel
