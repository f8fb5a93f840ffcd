/*
 * Opens a folder read-only and calls fsync on that descriptor, returning the errno of whichever
 * step failed, EINVAL from file systems that cannot sync folders included.
 */
#include "platform/DirectorySync.h"

#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::DirectorySync {

std::expected<void, int> synchronize(const QString& directory)
{
    const UniqueFd descriptor(::open(PosixPath::encode(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return std::unexpected(errno);
    if (::fsync(descriptor.get()) != 0)
        return std::unexpected(errno);
    return {};
}

} // namespace quorvel::DirectorySync
