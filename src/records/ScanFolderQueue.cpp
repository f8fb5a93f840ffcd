/*
 * Hands folders between the threads that walk a tree and finds the moment the walk is over. Queue,
 * idle count and both atomics change under one mutex; the atomics are also read without it, as
 * hints.
 */
#include "records/ScanFolderQueue.h"

namespace quorvel {

// The idle count stays raised when this returns none. With 3 walkers, the third to find the queue
// empty makes it 3, and the two it wakes see 3 and leave too.
std::optional<ScanFolder> ScanFolderQueue::take()
{
    std::unique_lock lock(m_mutex);
    ++m_idle;
    for (;;) {
        if (m_stopped.load(std::memory_order_relaxed))
            break;
        if (!m_folders.empty()) {
            --m_idle;
            m_waiting.store(m_idle, std::memory_order_relaxed);
            ScanFolder folder = std::move(m_folders.front());
            m_folders.pop_front();
            return folder;
        }
        // Nobody is walking and nothing is queued: no folder can come any more.
        if (m_idle == m_walkers)
            break;
        m_waiting.store(m_idle, std::memory_order_relaxed);
        m_changed.wait(lock);
    }
    m_waiting.store(0, std::memory_order_relaxed);
    lock.unlock();
    m_changed.notify_all();
    return std::nullopt;
}

bool ScanFolderQueue::offer(ScanFolder& folder)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped.load(std::memory_order_relaxed) || m_folders.size() >= m_capacity)
            return false;
        m_folders.push_back(std::move(folder));
    }
    m_changed.notify_one();
    return true;
}

void ScanFolderQueue::stop()
{
    // Destroyed after the lock is released, so descriptors are closed outside the mutex.
    std::deque<ScanFolder> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopped.store(true, std::memory_order_relaxed);
        dropped.swap(m_folders);
    }
    m_changed.notify_all();
}

} // namespace quorvel
