#pragma once

#include "app/InstanceLockError.h"
#include "app/RuntimeFolder.h"
#include "platform/UniqueFd.h"

#include <expected>

namespace quorvel {

// The claim to be the user's one running instance: an exclusive flock on the lock file beside the
// databases, held until this object is destroyed. Taking it is atomic, and the kernel drops
// it when the process ends in any way, so an instance that was killed leaves no claim behind.
// Holding it is what entitles a process to replace the control socket file and to write the stores.
class InstanceLock
{
public:
    // Prepares the runtime folder (mode 0700) and the data folder and takes the claim without waiting.
    [[nodiscard]] static std::expected<InstanceLock, InstanceLockError> acquire(const RuntimeFolder& folder);

    InstanceLock(InstanceLock&&) noexcept = default;
    InstanceLock& operator=(InstanceLock&&) noexcept = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() = default; // closing the descriptor ends the claim; the file stays for the next one

    [[nodiscard]] const RuntimeFolder& folder() const { return m_folder; }

private:
    InstanceLock(RuntimeFolder folder, UniqueFd descriptor)
        : m_folder(std::move(folder)), m_descriptor(std::move(descriptor))
    {
    }

    RuntimeFolder m_folder;
    UniqueFd m_descriptor;
};

} // namespace quorvel
