#include "core/CollisionNameResolver.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace quorvel::CollisionNameResolver {
namespace {

qsizetype utf8Size(QStringView text)
{
    return text.toUtf8().size();
}

// `stem` + `tail`, the stem cut after its last whole character (a user-perceived one, so an emoji
// sequence or an accented letter stays intact) that still lets the result fit in `limitBytes`.
// None when not one character of the stem fits.
std::optional<QString> fitted(const QString& stem, const QString& tail, qsizetype limitBytes)
{
    const qsizetype room = limitBytes - utf8Size(tail);
    if (utf8Size(stem) <= room)
        return stem + tail;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    qsizetype keptBytes = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        const qsizetype bytes = keptBytes + utf8Size(QStringView(stem).sliced(kept, next - kept));
        if (bytes > room)
            break;
        kept = next;
        keptBytes = bytes;
    }
    if (kept == 0)
        return std::nullopt;
    return stem.left(kept) + tail;
}

} // namespace

SplitName splitFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

QString freeName(const QString& name, bool isFolder, int nameLimitBytes,
                 const std::function<bool(const QString&)>& isTaken)
{
    const SplitName split = isFolder ? SplitName{name, QString()} : splitFileName(name);
    for (quint64 counter = 1;; ++counter) {
        const QString suffix = QStringLiteral(" (") + QString::number(counter) + u')';
        // Past every fallback the candidate stays too long and the move reports the file system's error.
        QString candidate = fitted(split.stem, suffix + split.extensionWithDot, nameLimitBytes)
                                .or_else([&] { return fitted(name, suffix, nameLimitBytes); })
                                .value_or(split.stem + suffix + split.extensionWithDot);
        if (!isTaken(candidate))
            return candidate;
    }
}

} // namespace quorvel::CollisionNameResolver
