#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::PosixPath {

// Bytes for POSIX calls (the locale's file-name encoding, UTF-8 here).
[[nodiscard]] QByteArray encode(const QString& path);

// Absolute path with ".", ".." and duplicate or trailing "/" removed; symbolic links are never resolved.
[[nodiscard]] QString standardized(const QString& path);

// Standardised path with every symbolic link resolved; the unresolvable tail is kept as written.
[[nodiscard]] QString resolvingSymlinks(const QString& path);

// Appends one component to a directory path.
[[nodiscard]] QString appending(const QString& directory, const QString& component);

// Last path component ("" for "/").
[[nodiscard]] QString lastComponent(const QString& path);

// Path components without the leading "/" (["a","b"] for "/a/b").
[[nodiscard]] QStringList components(const QString& path);

// True when the file name is valid UTF-8 that survives a round trip through QString, and can therefore
// be recorded and used again as a path.
[[nodiscard]] bool isRepresentableName(const char* name);

} // namespace quorvel::PosixPath
