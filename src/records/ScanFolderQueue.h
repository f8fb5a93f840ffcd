#pragma once

#include "platform/UniqueFd.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorvel {

// A folder of the tree that one walker opened and hands to another. The folder it was listed in
// must still be its parent when its walk ends; otherwise it moved meanwhile.
struct ScanFolder
{
    UniqueFd descriptor;
    std::string relativePath; // UTF-8 bytes below the root, "" for the root
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<std::pair<dev_t, ino_t>> parent; // none for the root
};

// The folders waiting to be walked, shared by the walkers of one scan. A walker hands over a
// folder only while another one waits for work, and the queue holds at most `capacity` of them,
// so the open descriptors stay bounded whatever the shape of the tree.
class ScanFolderQueue
{
public:
    ScanFolderQueue(int walkers, std::size_t capacity) : m_walkers(walkers), m_capacity(capacity) {}

    // The next folder to walk; none once every walker is waiting with nothing queued (the tree is
    // done) or after stop().
    [[nodiscard]] std::optional<ScanFolder> take();

    // Whether a walker waits for a folder: only then is one worth handing over.
    [[nodiscard]] bool wantsFolder() const { return m_waiting.load(std::memory_order_relaxed) > 0; }

    // Queues the folder when there is room (it is then moved from); false leaves it with the caller.
    bool offer(ScanFolder& folder);

    // Ends the walk for everyone: queued folders are closed and take() returns none.
    void stop();
    [[nodiscard]] bool isStopped() const { return m_stopped.load(std::memory_order_relaxed); }

private:
    const int m_walkers;
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ScanFolder> m_folders;
    int m_idle = 0; // walkers inside take()
    std::atomic<int> m_waiting{0};
    std::atomic<bool> m_stopped{false};
};

} // namespace quorvel
