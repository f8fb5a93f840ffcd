#include "platform/PosixPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace quorvel::PosixPath {

QByteArray encode(const QString& path)
{
    return QFile::encodeName(path);
}

namespace {

// Absolute, without a trailing "/" and with no empty, "." or ".." component: standardising it would
// give it back unchanged.
bool isStandard(QStringView path)
{
    if (path.isEmpty() || path.front() != u'/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == u'/')
        return false;
    qsizetype start = 1;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(u'/', start);
        if (end < 0)
            end = path.size();
        const QStringView piece = path.sliced(start, end - start);
        if (piece.isEmpty() || piece == u"." || piece == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

QString standardized(const QString& path)
{
    // Most paths handed around are standard already; those come back as they are, without copying.
    if (path.isEmpty() || isStandard(path))
        return path;
    QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    QStringList kept;
    for (const QString& piece : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u".")
            continue;
        if (piece == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(piece);
    }
    return u'/' + kept.join(u'/');
}

QString resolvingSymlinks(const QString& path)
{
    // Resolve the longest existing prefix, then re-attach the rest unchanged.
    const QString standard = standardized(path);
    QStringList pieces = components(standard);
    QStringList tail;
    while (true) {
        const QString prefix = u'/' + pieces.join(u'/');
        char buffer[PATH_MAX];
        if (::realpath(encode(prefix).constData(), buffer)) {
            QString resolved = QFile::decodeName(buffer);
            for (const QString& piece : tail)
                resolved = appending(resolved, piece);
            return standardized(resolved);
        }
        if (pieces.isEmpty())
            return standard;
        tail.prepend(pieces.takeLast());
    }
}

QString appending(const QString& directory, const QString& component)
{
    if (directory.endsWith(u'/'))
        return directory + component;
    return directory + u'/' + component;
}

std::optional<QStringList> componentsBelow(const QString& path, const QString& root)
{
    const QStringList pathComponents = components(standardized(path));
    const QStringList rootComponents = components(standardized(root));
    if (path.isEmpty() || root.isEmpty() || pathComponents.size() < rootComponents.size() ||
        pathComponents.first(rootComponents.size()) != rootComponents)
        return std::nullopt;
    return pathComponents.sliced(rootComponents.size());
}

QString lastComponent(const QString& path)
{
    const QStringList pieces = components(path);
    return pieces.isEmpty() ? QString() : pieces.last();
}

QStringList components(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

bool isRepresentableName(const char* name)
{
    // Qt's UTF-8 decoding replaces invalid sequences and drops a leading byte-order mark, so a name
    // is representable only when its text encodes back to exactly the same bytes.
    const QByteArrayView bytes(name, qsizetype(std::strlen(name)));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace quorvel::PosixPath
