#pragma once

#include "platform/UniqueFd.h"

#include <QString>

#include <expected>

namespace quorvel::ExclusiveLockFile {

// Opens the regular file at `path` (created with mode 0600 when missing; a final symbolic link is
// refused) and takes a non-blocking exclusive flock on it. The lock lasts while the returned
// descriptor is open, and the kernel drops it however the process ends, so it never goes stale.
// Fails with EWOULDBLOCK while another open file description holds it, otherwise with errno.
[[nodiscard]] std::expected<UniqueFd, int> claim(const QString& path);

} // namespace quorvel::ExclusiveLockFile
