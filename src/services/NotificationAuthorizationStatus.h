#pragma once

namespace quorvel {

// Whether the user lets this application show notifications; raw values as the platforms number them.
enum class NotificationAuthorizationStatus {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4,
};

} // namespace quorvel
