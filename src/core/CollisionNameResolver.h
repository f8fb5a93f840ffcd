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
// whole name as the stem.
[[nodiscard]] QString freeName(const QString& name, bool isFolder, const std::function<bool(const QString&)>& isTaken);

} // namespace quorvel::CollisionNameResolver
