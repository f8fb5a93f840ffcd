#pragma once

#include <QString>

#include <expected>

namespace quorvel::DirectorySync {

// Flushes the folder's own entries (names created, renamed or removed in it) to disk; fails with errno.
[[nodiscard]] std::expected<void, int> synchronize(const QString& directory);

} // namespace quorvel::DirectorySync
