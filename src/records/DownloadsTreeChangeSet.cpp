/*
 * Folds event paths into a scope of folders and sub-trees, or into a whole-tree flag that makes
 * later paths irrelevant until the set is cleared.
 */
#include "records/DownloadsTreeChangeSet.h"

#include "monitoring/DownloadsTreeEventFlag.h"

namespace quorvel {
namespace {

namespace Flag = DownloadsTreeEventFlag;

// Anything that says events went missing or the tree is not where it was.
constexpr quint32 wholeTreeFlags = Flag::mustScanSubDirs | Flag::userDropped | Flag::kernelDropped |
                                   Flag::eventIdsWrapped | Flag::rootChanged | Flag::mount | Flag::unmount;
constexpr quint32 structuralFlags = Flag::itemCreated | Flag::itemRemoved | Flag::itemRenamed;

// Rejects an empty path and empty, "." or ".." parts, so a//b and a/../b both fail.
bool isValidRelativePath(QStringView relative)
{
    if (relative.isEmpty())
        return false;
    for (const QStringView component : relative.tokenize(u'/')) {
        if (component.isEmpty() || component == u"." || component == u"..")
            return false;
    }
    return !relative.startsWith(u'/') && !relative.endsWith(u'/');
}

} // namespace

void DownloadsTreeChangeSet::add(const DownloadsTreeChangeEvent& event, const QString& root)
{
    // A path without flags of its own counts as mustScanSubDirs, so a short flag list widens the
    // pass instead of losing a change.
    for (qsizetype i = 0; i < event.paths.size(); ++i)
        addPath(event.paths[i], i < event.flags.size() ? event.flags[i] : Flag::mustScanSubDirs, root);
}

void DownloadsTreeChangeSet::clear()
{
    m_scope = DownloadsIndexScope();
    m_wholeTree = false;
}

void DownloadsTreeChangeSet::addPath(const QString& path, quint32 flags, const QString& root)
{
    if (m_wholeTree)
        return;
    // The closing slash keeps out siblings: /d/in2/x does not start with /d/in/.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    // The root itself (its own attributes, its removal) is not an entry any listing shows.
    if ((flags & wholeTreeFlags) || !path.startsWith(prefix)) {
        m_wholeTree = true;
        return;
    }
    const QStringView relative = QStringView(path).sliced(prefix.size());
    if (!isValidRelativePath(relative)) {
        m_wholeTree = true;
        return;
    }
    m_scope.addFolder(DownloadsIndexScope::folderOf(relative).toString());
    const bool saysFolder = flags & Flag::itemIsDir;
    const bool saysOtherKind = flags & (Flag::itemIsFile | Flag::itemIsSymlink);
    // A folder flag wins even beside a file flag; a removal marked itemIsFile adds only the parent
    // folder, one with no kind flag the sub-tree too.
    if (saysFolder || ((flags & structuralFlags) && !saysOtherKind))
        m_scope.addSubtree(relative.toString());
}

} // namespace quorvel
