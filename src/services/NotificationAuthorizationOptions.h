#pragma once

#include <QFlags>

namespace quorvel {

// What an authorisation request asks to be allowed; bit values as the platforms number them.
enum class NotificationAuthorizationOption : unsigned {
    badge = 1,
    sound = 2,
    alert = 4,
};
using NotificationAuthorizationOptions = QFlags<NotificationAuthorizationOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationAuthorizationOptions)

} // namespace quorvel
