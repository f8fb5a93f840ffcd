#pragma once

#include <QString>

#include <optional>

namespace quorvel::StandardDownloadsFolder {

// The user's Downloads folder (XDG_DOWNLOAD_DIR) with symbolic links resolved, so a Downloads folder that
// is a link to another disk is the folder it leads to; absent when the system names none.
[[nodiscard]] std::optional<QString> resolvedPath();

// True when `folder`, links resolved, is the user's Downloads folder.
[[nodiscard]] bool isStandardDownloadsFolder(const QString& folder);

} // namespace quorvel::StandardDownloadsFolder
