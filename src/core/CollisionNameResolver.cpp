#include "core/CollisionNameResolver.h"

namespace quorvel::CollisionNameResolver {

SplitName splitFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

QString freeName(const QString& name, bool isFolder, const std::function<bool(const QString&)>& isTaken)
{
    const SplitName split = isFolder ? SplitName{name, QString()} : splitFileName(name);
    for (quint64 counter = 1;; ++counter) {
        QString candidate =
            split.stem + QStringLiteral(" (") + QString::number(counter) + u')' + split.extensionWithDot;
        if (!isTaken(candidate))
            return candidate;
    }
}

} // namespace quorvel::CollisionNameResolver
