/*
 * Takes an exclusive lock in three steps on one descriptor: open, check the file type, flock. The
 * descriptor returned is the one that carries the lock.
 */
#include "platform/ExclusiveLockFile.h"

#include "platform/PosixPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace quorvel::ExclusiveLockFile {

std::expected<UniqueFd, int> claim(const QString& path)
{
    // An flock belongs to the open file description, so without O_CLOEXEC a program started by
    // exec would inherit the lock and keep it held.
    UniqueFd descriptor(
        ::open(PosixPath::encode(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!descriptor)
        return std::unexpected(errno);
    struct ::stat status
    {
    };
    if (::fstat(descriptor.get(), &status) != 0)
        return std::unexpected(errno);
    if (!S_ISREG(status.st_mode))
        return std::unexpected(EINVAL);
    if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return std::unexpected(errno);
    return descriptor;
}

} // namespace quorvel::ExclusiveLockFile
