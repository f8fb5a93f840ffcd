#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <set>

namespace quorvel {

// The part of the Downloads tree an incremental reconciliation looks at again: folders whose own
// entries are listed (not what lies in their sub-folders) and folders whose whole sub-tree is.
// Folders are relative paths below the root, "" being the root itself. A file is in scope when its
// folder is listed or it lies anywhere below a listed sub-tree; rows and snapshots are taken from
// exactly that part, so what lies outside it is left as the last pass saw it.
class DownloadsIndexScope
{
public:
    void addFolder(const QString& relativeFolder);
    void addSubtree(const QString& relativeFolder);

    // The root's sub-tree: the scope is the whole tree, which only a full pass reconciles.
    [[nodiscard]] bool coversWholeTree() const { return m_subtrees.contains(QString()); }
    [[nodiscard]] bool isEmpty() const { return m_folders.empty() && m_subtrees.empty(); }
    [[nodiscard]] bool contains(QStringView relativePath) const;

    // Folders to list on their own: none of them lies in (or is) one of `subtrees()`.
    [[nodiscard]] QStringList folders() const;
    // Sub-trees to walk: none lies in another.
    [[nodiscard]] QStringList subtrees() const;

    // The folder part of a relative path ("a/b" for "a/b/c.txt", "" for a top-level item).
    [[nodiscard]] static QStringView folderOf(QStringView relativePath);

private:
    [[nodiscard]] bool liesInSubtree(QStringView relativeFolder, bool includingItself) const;

    std::set<QString> m_folders;
    std::set<QString> m_subtrees;
};

} // namespace quorvel
