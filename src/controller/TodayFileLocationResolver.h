#pragma once

#include "controller/TodayFileItem.h"

#include <QString>

#include <optional>

// Finds a listed entry again: only at its recorded path, under its recorded name, inside the
// authorised folder and still the same file system object.
namespace quorvel::TodayFileLocationResolver {

[[nodiscard]] std::optional<QString> existingItemURL(const TodayFileItem& item, const QString& root);
[[nodiscard]] bool isInsideAuthorizedRoot(const QString& path, const QString& root);

} // namespace quorvel::TodayFileLocationResolver
