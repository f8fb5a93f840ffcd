#pragma once

#include <mutex>

namespace quorvel {

// Shared between the task that wants a migration to stop and the engine, which reads it before any
// move starts, before each child of a merge and before each child's move.
class ArchiveMigrationCancellationToken
{
public:
    void cancel()
    {
        const std::scoped_lock guard(m_lock);
        m_cancelled = true;
    }

    [[nodiscard]] bool isCancelled() const
    {
        const std::scoped_lock guard(m_lock);
        return m_cancelled;
    }

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
};

} // namespace quorvel
