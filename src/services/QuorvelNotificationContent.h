#pragma once

#include "services/QuorvelNotificationAction.h"

#include <QList>
#include <QString>

namespace quorvel {

// What one notification shows.
struct QuorvelNotificationContent
{
    QString title;
    QString body;
    QString threadIdentifier;                 // notifications with the same value are grouped together
    bool playsDefaultSound = false;           // the desktop's ordinary notification sound
    QList<QuorvelNotificationAction> actions; // shown only where the desktop offers buttons
};

} // namespace quorvel
