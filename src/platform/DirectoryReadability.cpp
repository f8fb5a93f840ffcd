/*
 * Opens a folder and walks its stream to the end, returning the errno of the first step that
 * fails.
 */
#include "platform/DirectoryReadability.h"

#include "platform/DirectoryStream.h"
#include "platform/PosixPath.h"

#include <fcntl.h>

#include <cerrno>

namespace quorvel::DirectoryReadability {

std::expected<void, int> listOnce(const QString& folder)
{
    UniqueFd descriptor(::open(PosixPath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return std::unexpected(errno);
    DirectoryStream stream = openDirectoryStream(descriptor);
    if (!stream)
        return std::unexpected(errno);
    // readdir returns null both at the end and on error; clearing errno beforehand tells them
    // apart.
    errno = 0;
    while (::readdir(stream.get()) != nullptr) {
    }
    if (errno != 0)
        return std::unexpected(errno);
    return {};
}

} // namespace quorvel::DirectoryReadability
