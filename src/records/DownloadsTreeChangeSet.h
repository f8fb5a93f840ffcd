#pragma once

#include "monitoring/DownloadsTreeChangeEvent.h"
#include "records/DownloadsIndexScope.h"

#include <QString>

namespace quorvel {

// The tree events gathered between two index passes, read as the part of the tree they may have
// changed. A path's folder has its own entries listed again; a path that was (or is) a folder, or
// that was created, removed or renamed without saying it is a file, has its whole sub-tree looked at,
// which covers both the old place of a folder moved away (its rows) and the new place of one moved
// in (its files). Whatever the events cannot vouch for (a rescan request, lost events, a changed
// root or mount, a path outside the root or not a valid relative path) asks for the whole tree.
class DownloadsTreeChangeSet
{
public:
    void add(const DownloadsTreeChangeEvent& event, const QString& root);
    void clear();

    [[nodiscard]] bool requiresWholeTree() const { return m_wholeTree || m_scope.coversWholeTree(); }
    [[nodiscard]] const DownloadsIndexScope& scope() const { return m_scope; }

private:
    void addPath(const QString& path, quint32 flags, const QString& root);

    DownloadsIndexScope m_scope;
    bool m_wholeTree = false;
};

} // namespace quorvel
