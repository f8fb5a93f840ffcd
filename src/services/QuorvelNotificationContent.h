#pragma once

#include <QString>

namespace quorvel {

// What one notification shows.
struct QuorvelNotificationContent
{
    QString title;
    QString body;
    QString threadIdentifier;       // notifications with the same value are grouped together
    bool playsDefaultSound = false; // the desktop's ordinary notification sound
};

} // namespace quorvel
