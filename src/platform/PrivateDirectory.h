#pragma once

#include "platform/PrivateDirectoryError.h"

#include <QString>

#include <expected>

namespace quorvel::PrivateDirectory {

// Makes sure `path` is a folder only the current user can reach: created with mode 0700 when it
// is missing (its parent must exist), otherwise checked to be a real folder (not a link) owned by
// the current user with no access for group or others. An existing folder is never repaired: a
// wrong owner or mode means someone else may have prepared it.
[[nodiscard]] std::expected<void, PrivateDirectoryError> ensure(const QString& path);

} // namespace quorvel::PrivateDirectory
