/*
 * Turns a failed switch of launch at login into translated text chosen by its kind.
 */
#include "services/LoginItemError.h"

#include <QCoreApplication>

namespace quorvel {

QString LoginItemError::description() const
{
    switch (kind) {
    case Kind::unavailable:
        return QCoreApplication::translate(
            "LoginItemError", "Launch at login is not available: no autostart folder or program path is known.");
    case Kind::writeFailed:
        // Both places are filled in one pass, so a "%2" inside the path is not mistaken for a
        // placeholder.
        return QCoreApplication::translate("LoginItemError", "Unable to write the autostart entry at %1: %2")
            .arg(path, reason);
    case Kind::removeFailed:
        return QCoreApplication::translate("LoginItemError", "Unable to remove the autostart entry at %1: %2")
            .arg(path, reason);
    }
    return {};
}

} // namespace quorvel
