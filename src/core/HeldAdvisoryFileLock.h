#pragma once

#include "platform/UniqueFd.h"

#include <QString>

#include <optional>

namespace quorvel {

// An exclusive flock on a regular file, held for as long as the object lives. Only cooperating
// writers that use flock are kept out.
class HeldAdvisoryFileLock
{
public:
    // None when the path is not a regular file (a final symbolic link included) or another
    // process holds a shared or exclusive flock on it.
    [[nodiscard]] static std::optional<HeldAdvisoryFileLock> acquire(const QString& path);

    HeldAdvisoryFileLock(HeldAdvisoryFileLock&&) noexcept = default;
    HeldAdvisoryFileLock& operator=(HeldAdvisoryFileLock&&) noexcept;
    ~HeldAdvisoryFileLock();

    [[nodiscard]] int descriptor() const { return m_descriptor.get(); }
    // True while `path` (its final link not followed) still names the locked file: same device and
    // inode. A file put in its place after locking is not covered by the lock.
    [[nodiscard]] bool isHeldOn(const QString& path) const;

private:
    explicit HeldAdvisoryFileLock(UniqueFd descriptor) : m_descriptor(std::move(descriptor)) {}
    void unlock() noexcept;

    UniqueFd m_descriptor;
};

} // namespace quorvel
