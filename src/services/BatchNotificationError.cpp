/*
 * Chooses the message by the kind of failure, handing a centre failure on to the centre's own
 * description.
 */
#include "services/BatchNotificationError.h"

#include <QCoreApplication>

namespace quorvel {

QString BatchNotificationError::description() const
{
    switch (kind) {
    case Kind::negativeCount:
        return QCoreApplication::translate("BatchNotificationError", "Notification counts cannot be negative.");
    case Kind::notificationCenter:
        return centerError.description();
    }
    // Reached only if kind holds no named enumerator; the text is then null.
    return {};
}

} // namespace quorvel
