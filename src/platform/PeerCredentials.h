#pragma once

#include <sys/types.h>

#include <optional>

namespace quorvel::PeerCredentials {

// User of the process at the other end of a connected Unix-domain socket (SO_PEERCRED), as it was
// when the connection was made; none when the descriptor is not such a socket.
[[nodiscard]] std::optional<uid_t> peerUserId(int socketDescriptor);

// Real user of this process.
[[nodiscard]] uid_t currentUserId();

} // namespace quorvel::PeerCredentials
