#pragma once

#include <QString>

namespace quorvel {

// Why an archive or an extracted folder could not be proved or moved. Shared by the manifest
// reader, the manifest model, the folder tree scanner and the move guard.
enum class ArchiveManifestError {
    unreadable,
    unsafeOrEncrypted,
    limitExceeded,
    busy,
};

[[nodiscard]] QString description(ArchiveManifestError error);

} // namespace quorvel
