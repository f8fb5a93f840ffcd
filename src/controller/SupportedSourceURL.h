#pragma once

#include <QString>

namespace quorvel {

// Whether `path` lies inside `root` at a depth from 1 to `maximumDepth`, reached only through real
// directories (every folder between it and the root has a directory identity and is no link).
// Paths are compared as standardised components, so /x/Downloads2/a is not inside /x/Downloads.
[[nodiscard]] bool isSupportedSourceURL(const QString& path, const QString& root, int maximumDepth);

} // namespace quorvel
