#pragma once

#include <QString>

#include <optional>

namespace quorvel::PosixNameLimit {

// The longest entry name, in bytes, that the file system holding `folder` accepts (fstatfs
// f_namelen: 255 on most, 143 on eCryptfs). None when the folder cannot be opened or queried;
// a final symbolic link is not followed.
[[nodiscard]] std::optional<int> maximumNameBytes(const QString& folder);

} // namespace quorvel::PosixNameLimit
