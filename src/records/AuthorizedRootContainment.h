#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

// Where a recorded path may be shown or handed on: only inside the authorised Downloads folder,
// and only when no symbolic link below that folder stands on the way to it.
namespace quorvel::AuthorizedRootContainment {

// Both paths standardised and their links resolved; the item's components must start with all of
// the root's (the root itself counts as inside; "/a/bc" is not inside "/a/b").
[[nodiscard]] bool isInsideAuthorizedRoot(const QString& path, const QString& root);

// The file type (S_IFMT bits, from lstat) of the entry at `path`, provided the path is spelled
// below `root` (or below the root's resolved location) and every folder between the root and the
// entry is a real folder, not a link. The root itself is followed (the authorised folder may be a
// link). Absent when anything is missing, outside, or a link stands on the way.
[[nodiscard]] std::optional<mode_t> entryTypeReachedWithoutLinks(const QString& path, const QString& root);

// The nearest real folder above `path` that still exists and is reached without links, up to the
// root itself: where a moved or deleted item was last seen.
[[nodiscard]] std::optional<QString> nearestSurvivingFolder(const QString& path, const QString& root);

} // namespace quorvel::AuthorizedRootContainment
