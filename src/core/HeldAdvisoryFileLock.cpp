/*
 * Opens a file, checks the type on the open descriptor and takes the flock without waiting. The
 * lock belongs to the opened file and not to its name, so isHeldOn() has to be asked after
 * acquire().
 */
#include "core/HeldAdvisoryFileLock.h"

#include "platform/PosixPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace quorvel {

std::optional<HeldAdvisoryFileLock> HeldAdvisoryFileLock::acquire(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, before the type check
    // can refuse it.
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

bool HeldAdvisoryFileLock::isHeldOn(const QString& path) const
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return m_descriptor && ::fstat(m_descriptor.get(), &held) == 0 &&
           ::lstat(PosixPath::encode(path).constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

HeldAdvisoryFileLock& HeldAdvisoryFileLock::operator=(HeldAdvisoryFileLock&& other) noexcept
{
    // Without this test a self-assignment would give up its own lock.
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
    // Unlocking explicitly frees the lock even if a duplicate of the descriptor, such as one
    // inherited by a child process, is still open.
    if (m_descriptor)
        ::flock(m_descriptor.get(), LOCK_UN);
    m_descriptor.reset();
}

} // namespace quorvel
