#pragma once

#include "services/QuorvelNotificationContent.h"

#include <QString>

namespace quorvel {

// One notification to deliver at once, under an identifier of its own.
struct QuorvelNotificationRequest
{
    QString identifier;
    QuorvelNotificationContent content;
};

} // namespace quorvel
