#pragma once

#include "extraction/ExtractedFolderTree.h"
#include "platform/MonotonicClock.h"

#include <algorithm>

namespace quorvel {

// Tells when an extracted folder has stopped changing: the same tree, stamps included, for 10 seconds.
class ExtractedFolderFinalization
{
public:
    static constexpr Uptime quietInterval = std::chrono::seconds(10);

    ExtractedFolderFinalization(ExtractedFolderTree tree, Uptime uptime)
        : m_tree(std::move(tree)), m_lastActivityUptime(uptime)
    {
    }

    // True once the tree has stayed identical for the quiet interval; any change restarts the wait.
    bool observe(const ExtractedFolderTree& tree, Uptime uptime);

    [[nodiscard]] const ExtractedFolderTree& tree() const { return m_tree; }
    [[nodiscard]] Uptime lastActivityUptime() const { return m_lastActivityUptime; }
    // Activity seen elsewhere (a change event) restarts the wait; an earlier uptime changes nothing.
    void noteActivity(Uptime uptime) { m_lastActivityUptime = std::max(m_lastActivityUptime, uptime); }

private:
    ExtractedFolderTree m_tree;
    Uptime m_lastActivityUptime;
};

} // namespace quorvel
