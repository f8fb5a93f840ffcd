#pragma once

#include <QString>

namespace quorvel {

// A button of a notification: the key comes back when the user chooses it.
struct QuorvelNotificationAction
{
    QString key;
    QString label;

    friend bool operator==(const QuorvelNotificationAction&, const QuorvelNotificationAction&) = default;
};

} // namespace quorvel
