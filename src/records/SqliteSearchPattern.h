#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// A user's search text as a LIKE pattern that matches it anywhere: trimmed, lower-cased, with "\",
// "%" and "_" escaped by a backslash (used with ESCAPE '\' against LOWER() of the columns).
// Absent when nothing remains after trimming.
[[nodiscard]] std::optional<QString> sqliteContainsPattern(const QString& searchText);

} // namespace quorvel
