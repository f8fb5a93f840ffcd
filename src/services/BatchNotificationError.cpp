#include "services/BatchNotificationError.h"

namespace quorvel {

QString BatchNotificationError::description() const
{
    switch (kind) {
    case Kind::negativeCount:
        return QStringLiteral("Notification counts cannot be negative.");
    case Kind::notificationCenter:
        return centerError.description();
    }
    return {};
}

} // namespace quorvel
