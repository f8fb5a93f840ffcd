/*
 * Collects the folders and sub-trees a partial pass has to look at, tells whether a path falls
 * among them, and reduces them to lists without overlap. Both sets keep whatever was added;
 * redundant entries are left out only when folders() or subtrees() builds its list. Ancestry is
 * tested on whole path components, so "ab" is not taken for a child of "a".
 */
#include "records/DownloadsIndexScope.h"

namespace quorvel {

void DownloadsIndexScope::addFolder(const QString& relativeFolder)
{
    m_folders.insert(relativeFolder);
}

void DownloadsIndexScope::addSubtree(const QString& relativeFolder)
{
    m_subtrees.insert(relativeFolder);
}

QStringView DownloadsIndexScope::folderOf(QStringView relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QStringView(u"") : relativePath.left(slash);
}

bool DownloadsIndexScope::liesInSubtree(QStringView relativeFolder, bool includingItself) const
{
    if (m_subtrees.empty())
        return false;
    if (m_subtrees.contains(QString()))
        return true;
    if (includingItself && m_subtrees.contains(relativeFolder.toString()))
        return true;
    // Every proper ancestor folder: the text before each "/".
    for (qsizetype slash = relativeFolder.indexOf(u'/'); slash >= 0; slash = relativeFolder.indexOf(u'/', slash + 1)) {
        if (m_subtrees.contains(relativeFolder.left(slash).toString()))
            return true;
    }
    return false;
}

bool DownloadsIndexScope::contains(QStringView relativePath) const
{
    const QStringView folder = folderOf(relativePath);
    return m_folders.contains(folder.toString()) || liesInSubtree(folder, true);
}

QStringList DownloadsIndexScope::folders() const
{
    QStringList result;
    for (const QString& folder : m_folders) {
        if (!liesInSubtree(folder, true))
            result.append(folder);
    }
    return result;
}

QStringList DownloadsIndexScope::subtrees() const
{
    QStringList result;
    for (const QString& subtree : m_subtrees) {
        // Asks about proper ancestors only; counting the folder itself would make every sub-tree
        // find itself and drop out.
        if (!subtree.isEmpty() && !liesInSubtree(subtree, false))
            result.append(subtree);
    }
    // With the root in the set, every other sub-tree lies in it and the loop has added nothing.
    if (coversWholeTree())
        result = QStringList{QString()};
    return result;
}

} // namespace quorvel
