#pragma once

#include "core/ArchiveMoveHold.h"
#include "extraction/ArchiveManifestError.h"
#include "extraction/ExtractedFolderEvidence.h"
#include "platform/UniqueFd.h"

#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// Re-proves extracted-folder evidence against the disk right before the folder is renamed, then
// holds the whole folder open (every directory by descriptor, every file by descriptor with an
// exclusive flock) until it is destroyed. Refuses when anything differs from the evidence or when
// another process still has one of the files open.
class ExtractedFolderMoveGuard final : public ArchiveMoveHold
{
public:
    // Every entry costs a descriptor while the guard is held, so the largest folder needs more than
    // the usual soft limit of 1,024; the program raises it at start. When opens fail for want of
    // descriptors the folder is reported busy and nothing stays held.
    static constexpr int maximumEntries = 2048;

    [[nodiscard]] static std::expected<std::unique_ptr<ExtractedFolderMoveGuard>, ArchiveManifestError>
    make(const ExtractedFolderEvidence& evidence, const QString& root);

    ExtractedFolderMoveGuard(const ExtractedFolderMoveGuard&) = delete;
    ExtractedFolderMoveGuard& operator=(const ExtractedFolderMoveGuard&) = delete;
    ~ExtractedFolderMoveGuard() override;

    // Unlocks and closes every held descriptor.
    void releaseAll();
    [[nodiscard]] std::size_t heldDescriptorCount() const { return m_descriptors.size(); }

private:
    ExtractedFolderMoveGuard() = default;

    [[nodiscard]] std::expected<void, ArchiveManifestError> acquire(const ExtractedFolderEvidence& evidence,
                                                                    const QString& root);
    // Opens `path` (relative to `parent` when given) and keeps it when it is still the expected
    // object; files must also accept an exclusive flock.
    [[nodiscard]] std::expected<int, ArchiveManifestError> hold(const QByteArray& path, std::optional<int> parent,
                                                                const ExtractionFileStamp& expected, bool isDirectory);

    std::vector<UniqueFd> m_descriptors;
};

} // namespace quorvel
