#pragma once

#include <QString>

#include <expected>

namespace quorvel::DirectoryReadability {

// Reads every entry of the folder once, without attributes and without entering subfolders, to
// prove the folder can be listed. Fails with errno.
[[nodiscard]] std::expected<void, int> listOnce(const QString& folder);

} // namespace quorvel::DirectoryReadability
