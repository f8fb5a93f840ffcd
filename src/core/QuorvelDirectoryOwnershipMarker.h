#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

namespace quorvel::QuorvelDirectoryOwnershipMarker {

// On month and year folders the system created: exactly one byte 0x01.
inline constexpr char containerAttributeName[] = "user.com.tessmark.Quorvel.managed-container";
// On day folders the system created or adopted: the day identifier as UTF-8, no terminator.
inline constexpr char dateAttributeName[] = "user.com.tessmark.Quorvel.managed-date";

// Writes (or replaces) the attribute; fails with errno.
[[nodiscard]] std::expected<void, int> write(const QByteArray& data, const char* name, const QString& path);
// Absent when missing, empty or changed between reads.
[[nodiscard]] std::optional<QByteArray> read(const char* name, const QString& path);
[[nodiscard]] std::expected<void, int> mark(const QString& path, const QString& dateIdentifier);
[[nodiscard]] std::expected<void, int> markContainer(const QString& path);
[[nodiscard]] bool isManagedContainer(const QString& path);
// The date marker decoded as UTF-8; absent when missing or not valid UTF-8.
[[nodiscard]] std::optional<QString> dateIdentifier(const QString& path);

} // namespace quorvel::QuorvelDirectoryOwnershipMarker
