#pragma once

#include <QString>

#include <sys/types.h>

namespace quorvel::test {

// A child process that opens a file and holds a flock on it (or merely keeps it open) until the
// object is destroyed — "another process" as the advisory-lock rules mean it.
class ForeignProcessLock
{
public:
    enum class Mode { shared, exclusive, openOnly };

    ForeignProcessLock(const QString& path, Mode mode);
    ForeignProcessLock(const ForeignProcessLock&) = delete;
    ForeignProcessLock& operator=(const ForeignProcessLock&) = delete;
    ~ForeignProcessLock();

    // True once the child holds what it was asked to.
    [[nodiscard]] bool isHeld() const { return m_held; }

private:
    pid_t m_child = -1;
    int m_release = -1; // closing this pipe end tells the child to exit
    bool m_held = false;
};

} // namespace quorvel::test
