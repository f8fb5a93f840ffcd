#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace quorvel {

// One positional statement parameter: text (bound as a copy), double, 64-bit integer or NULL.
using SqliteBinding = std::variant<std::monostate, QString, double, std::int64_t>;

} // namespace quorvel
