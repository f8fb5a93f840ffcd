#pragma once

#include "core/DownloadCandidatePolicy.h"
#include "core/FileCandidateScannerError.h"
#include "core/TopLevelFileSnapshot.h"

#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace quorvel {

class VolumeUuidPass;

// Lists one folder level and captures a snapshot of each item. Names that are not valid UTF-8
// cannot be recorded and are left out of every listing.
class FileCandidateScanner
{
public:
    // The identity text of the item at a path (its final link not followed); none on any doubt.
    // Unset: the file system's identity, taken from the same attributes as the rest of a snapshot.
    using IdentitySource = std::function<std::optional<QString>(const QString& path)>;

    FileCandidateScanner() = default;
    explicit FileCandidateScanner(DownloadCandidatePolicy policy, IdentitySource identities = {})
        : m_policy(std::move(policy)), m_identities(std::move(identities))
    {
    }

    [[nodiscard]] const DownloadCandidatePolicy& policy() const { return m_policy; }

    // One directory read, one statx per entry, in the order the directory yields them. Items whose
    // attributes cannot be read (typically: removed meanwhile) are left out without an error.
    [[nodiscard]] std::expected<QList<TopLevelFileSnapshot>, FileCandidateScannerError>
    snapshotsDirectlyInside(const QString& folder) const;

    // Fresh attributes of one item; absent when they cannot be read.
    [[nodiscard]] std::optional<TopLevelFileSnapshot> snapshot(const QString& path) const;

    // A top-level item the extracted-folder recogniser may examine: a plain folder with an eligible
    // name that is none of the system's own day, month or year folders.
    [[nodiscard]] bool isExtractedFolderCandidate(const TopLevelFileSnapshot& snapshot) const;

private:
    // `volumes` remembers the volume UUIDs of one listing; none for a single item.
    [[nodiscard]] std::optional<TopLevelFileSnapshot> snapshotOf(int directoryFd, const char* name, const QString& path,
                                                                 VolumeUuidPass* volumes) const;

    DownloadCandidatePolicy m_policy;
    IdentitySource m_identities;
};

} // namespace quorvel
