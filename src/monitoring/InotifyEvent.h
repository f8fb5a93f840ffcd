#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace quorvel {

// One inotify record as the hub hands it to a listener. `name` points into the hub's read buffer
// and is only valid during the call.
struct InotifyEvent
{
    int watchDescriptor = -1;
    quint64 registrationId = 0;
    quint32 mask = 0;
    quint32 cookie = 0;
    QByteArrayView name;
};

} // namespace quorvel
