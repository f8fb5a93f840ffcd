#pragma once

#include <QString>

#include <functional>

namespace quorvel::CollisionNameResolver {

struct SplitName
{
    QString stem;
    QString extensionWithDot;
};

// "archive.tar.gz" → "archive.tar" + ".gz"; ".env" and "notes." are not split.
[[nodiscard]] SplitName splitFileName(const QString& name);

// The first of "stem (1)ext", "stem (2)ext", … for which `isTaken` is false. Folders keep their
// whole name as the stem. A candidate longer than `nameLimitBytes` in UTF-8 (the file system's
// name limit) has its stem shortened at a character boundary until it fits, keeping the
// extension; only when not even one character of the stem fits beside the extension is the whole
// name shortened instead. Candidates that fit are never changed.
[[nodiscard]] QString freeName(const QString& name, bool isFolder, int nameLimitBytes,
                               const std::function<bool(const QString&)>& isTaken);

} // namespace quorvel::CollisionNameResolver
