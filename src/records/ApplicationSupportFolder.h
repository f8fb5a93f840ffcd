#pragma once

#include <QString>

#include <optional>

namespace quorvel::ApplicationSupportFolder {

inline constexpr char16_t bundleIdentifier[] = u"com.tessmark.Quorvel";

// The user's data folder (XDG_DATA_HOME, ~/.local/share) + "/com.tessmark.Quorvel"; absent when the
// system names no data folder. The folder is not created here.
[[nodiscard]] std::optional<QString> path();

} // namespace quorvel::ApplicationSupportFolder
