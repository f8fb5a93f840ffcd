#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::PosixPath {

// Bytes for POSIX calls (the locale's file-name encoding, UTF-8 here).
[[nodiscard]] QByteArray encode(const QString& path);

// Absolute path with ".", ".." and duplicate or trailing "/" removed; symbolic links are never resolved.
[[nodiscard]] QString standardized(const QString& path);

// Standardised path with every symbolic link resolved; the unresolvable tail is kept as written.
[[nodiscard]] QString resolvingSymlinks(const QString& path);

// Appends one component to a directory path.
[[nodiscard]] QString appending(const QString& directory, const QString& component);

// The components of `path` below `root`, both standardised (empty when they are the same folder);
// none when `path` is not spelled inside `root` ("/a/bc" is not inside "/a/b"). Links are not resolved.
[[nodiscard]] std::optional<QStringList> componentsBelow(const QString& path, const QString& root);

// Last path component ("" for "/").
[[nodiscard]] QString lastComponent(const QString& path);

// Path components without the leading "/" (["a","b"] for "/a/b").
[[nodiscard]] QStringList components(const QString& path);

// True when the file name is valid UTF-8 that survives a round trip through QString, and can therefore
// be recorded and used again as a path.
[[nodiscard]] bool isRepresentableName(const char* name);

} // namespace quorvel::PosixPath
