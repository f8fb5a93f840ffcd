/*
 * Restarts the quiet wait when the tree differs, and otherwise measures it from the last recorded
 * activity.
 */
#include "extraction/ExtractedFolderFinalization.h"

namespace quorvel {

bool ExtractedFolderFinalization::observe(const ExtractedFolderTree& tree, Uptime uptime)
{
    if (tree == m_tree)
        return uptime - m_lastActivityUptime >= quietInterval;
    m_tree = tree;
    m_lastActivityUptime = uptime;
    return false;
}

} // namespace quorvel
