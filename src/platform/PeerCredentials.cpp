/*
 * Answers from the kernel who is at the other end of a socket and which real user runs this
 * process.
 */
#include "platform/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::PeerCredentials {

std::optional<uid_t> peerUserId(int socketDescriptor)
{
    struct ::ucred credentials
    {
    };
    socklen_t length = sizeof(credentials);
    // getsockopt rewrites `length`, so an answer of another size counts as none too.
    if (socketDescriptor < 0 || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

uid_t currentUserId()
{
    return ::getuid();
}

} // namespace quorvel::PeerCredentials
