#pragma once

#include <QString>
#include <QStringList>

#include <expected>

namespace quorvel::PosixDirectoryChain {

// errno of a failed step and the path it was taken on.
struct StepFailure
{
    int error = 0;
    QString path;
};

// Creates every missing folder of `components` below `root`, one level at a time: each level is
// opened O_DIRECTORY|O_NOFOLLOW relative to its parent's descriptor and missing ones are made with
// mkdirat there, so a level replaced by a symbolic link stops the walk (ENOTDIR) instead of leading
// outside the root. The root itself may be a link; existing folders are not an error.
// An empty, "." or ".." component fails with EINVAL before anything is touched.
[[nodiscard]] std::expected<void, StepFailure> createBelow(const QString& root, const QStringList& components);

// Removes the empty folder named by `components` below `root` with unlinkat(AT_REMOVEDIR) on its
// parent's descriptor, reached the same way: never a file, never through a symbolic link.
[[nodiscard]] std::expected<void, StepFailure> removeEmptyBelow(const QString& root, const QStringList& components);

} // namespace quorvel::PosixDirectoryChain
