#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

namespace quorvel::PosixFileSystem {

// Renames without ever replacing an existing destination (renameat2 RENAME_NOREPLACE). Fails with
// errno, including EXDEV across file systems and EINVAL where the file system lacks support: a
// move is never emulated by copy and delete.
[[nodiscard]] std::expected<void, int> renameNoReplace(const QString& from, const QString& to);

// Extended attributes; the name must carry its namespace ("user.…"). Symbolic links are followed.
[[nodiscard]] std::expected<void, int> setExtendedAttribute(const QString& path, const QByteArray& name,
                                                            const QByteArray& value);
// Absent when the attribute is missing, empty, unreadable or changed size between the two reads.
[[nodiscard]] std::optional<QByteArray> extendedAttribute(const QString& path, const QByteArray& name);

// Creation date from statx STATX_BTIME, absent where the file system does not report it.
// `name` is relative to `directoryFd` (AT_FDCWD for a path); the final link is not followed.
[[nodiscard]] std::optional<QDateTime> birthTime(int directoryFd, const char* name);
[[nodiscard]] std::optional<QDateTime> birthTime(const QString& path);

// Text of an errno value, as the platform describes it.
[[nodiscard]] QString errorDescription(int error);

} // namespace quorvel::PosixFileSystem
