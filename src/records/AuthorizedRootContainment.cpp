/*
 * Compares paths component by component to tell whether one lies under a root, and examines the
 * entries below that root one at a time so that a link on the way is noticed. The upward search
 * for a surviving folder combines both: containment bounds its loop, and the link-free walk
 * accepts or rejects each candidate. Answers come from the file system at the moment of the call
 * and are not kept.
 */
#include "records/AuthorizedRootContainment.h"

#include "platform/PosixPath.h"

#include <QStringList>

#include <sys/stat.h>

namespace quorvel::AuthorizedRootContainment {
namespace {

bool startsWith(const QStringList& pieces, const QStringList& prefix)
{
    if (pieces.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (pieces[i] != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool isInsideAuthorizedRoot(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    return startsWith(PosixPath::components(PosixPath::resolvingSymlinks(path)),
                      PosixPath::components(PosixPath::resolvingSymlinks(root)));
}

std::optional<mode_t> entryTypeReachedWithoutLinks(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty())
        return std::nullopt;
    const QString standardRoot = PosixPath::standardized(root);
    const QStringList pieces = PosixPath::components(PosixPath::standardized(path));
    // Absent means that neither spelling of the root matched; an empty list means that the path is
    // the root itself.
    std::optional<QStringList> below;
    // A record may spell the folder as it was authorised or by its resolved location.
    for (const QString& spelling : {standardRoot, PosixPath::resolvingSymlinks(standardRoot)}) {
        const QStringList rootPieces = PosixPath::components(spelling);
        if (startsWith(pieces, rootPieces)) {
            below = pieces.mid(rootPieces.size());
            break;
        }
    }
    if (!below)
        return std::nullopt;

    struct stat info
    {
    };
    if (below->isEmpty()) {
        if (::stat(PosixPath::encode(standardRoot).constData(), &info) != 0)
            return std::nullopt;
        return info.st_mode & S_IFMT;
    }
    // The walk starts at the root as authorised even if the resolved spelling matched: with root
    // /d linking to /data, the path /data/a/b is examined as /d/a, then /d/a/b.
    QString current = standardRoot;
    for (qsizetype i = 0; i < below->size(); ++i) {
        current = PosixPath::appending(current, (*below)[i]);
        if (::lstat(PosixPath::encode(current).constData(), &info) != 0)
            return std::nullopt;
        const mode_t type = info.st_mode & S_IFMT;
        if (i + 1 == below->size())
            return type;
        // lstat reports a link as S_IFLNK even when it leads to a folder, so a link in the middle
        // ends the walk here, as a plain file does.
        if (type != S_IFDIR)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> nearestSurvivingFolder(const QString& path, const QString& root)
{
    const QString standardRoot = PosixPath::standardized(root);
    QString folder = PosixPath::standardized(path + QStringLiteral("/.."));
    while (isInsideAuthorizedRoot(folder, standardRoot)) {
        // An absent type never equals S_IFDIR, so a missing folder or one behind a link just sends
        // the search one level up.
        if (entryTypeReachedWithoutLinks(folder, standardRoot) == S_IFDIR)
            return folder;
        if (folder == standardRoot || folder == u"/")
            break;
        folder = PosixPath::standardized(folder + QStringLiteral("/.."));
    }
    return std::nullopt;
}

} // namespace quorvel::AuthorizedRootContainment
