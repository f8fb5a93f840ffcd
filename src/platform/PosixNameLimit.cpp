/*
 * Asks the file system behind a folder for its name limit; a limit that is not positive counts as
 * unknown.
 */
#include "platform/PosixNameLimit.h"

#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/statfs.h>

namespace quorvel::PosixNameLimit {

std::optional<int> maximumNameBytes(const QString& folder)
{
    // O_PATH needs no read permission on the folder itself, and fstatfs accepts such a descriptor.
    const UniqueFd descriptor(
        ::open(PosixPath::encode(folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct statfs fileSystem
    {
    };
    if (!descriptor || ::fstatfs(descriptor.get(), &fileSystem) != 0 || fileSystem.f_namelen <= 0)
        return std::nullopt;
    return int(fileSystem.f_namelen);
}

} // namespace quorvel::PosixNameLimit
