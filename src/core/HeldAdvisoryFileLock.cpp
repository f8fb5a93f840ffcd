#include "core/HeldAdvisoryFileLock.h"

#include "platform/PosixPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace quorvel {

std::optional<HeldAdvisoryFileLock> HeldAdvisoryFileLock::acquire(const QString& path)
{
    UniqueFd descriptor(::open(PosixPath::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor)
        return std::nullopt;
    struct stat info
    {
    };
    if (::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return HeldAdvisoryFileLock(std::move(descriptor));
}

HeldAdvisoryFileLock& HeldAdvisoryFileLock::operator=(HeldAdvisoryFileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_descriptor = std::move(other.m_descriptor);
    }
    return *this;
}

HeldAdvisoryFileLock::~HeldAdvisoryFileLock()
{
    unlock();
}

void HeldAdvisoryFileLock::unlock() noexcept
{
    if (m_descriptor)
        ::flock(m_descriptor.get(), LOCK_UN);
    m_descriptor.reset();
}

} // namespace quorvel
