#include "services/LoginItemError.h"

namespace quorvel {

QString LoginItemError::description() const
{
    switch (kind) {
    case Kind::unavailable:
        return QStringLiteral("Launch at login is not available: no autostart folder or program path is known.");
    case Kind::writeFailed:
        return QStringLiteral("Unable to write the autostart entry at ") + path + QStringLiteral(": ") + reason;
    case Kind::removeFailed:
        return QStringLiteral("Unable to remove the autostart entry at ") + path + QStringLiteral(": ") + reason;
    }
    return {};
}

} // namespace quorvel
