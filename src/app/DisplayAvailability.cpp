/*
 * Judges from environment variables and socket files alone, without connecting, whether a display
 * is there; X is looked at only when no Wayland socket is found.
 */
#include "app/DisplayAvailability.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {

namespace {

bool hasWaylandSocket(const QProcessEnvironment& environment)
{
    const QString display = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        return false;
    // An absolute path is used as it stands; a bare name such as "wayland-1" is looked up in the
    // runtime folder, for example as "/run/user/1000/wayland-1".
    if (display.startsWith(u'/'))
        return QFileInfo(display).exists();
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo(runtime + u'/' + display).exists();
}

bool hasXDisplay(const QProcessEnvironment& environment)
{
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return false;
    // ":1.0" matches and captures "1", so the socket X1 must exist; "host:10.0" does not match and
    // counts as present unchecked.
    static const QRegularExpression local(QStringLiteral("^(?:unix)?:(\\d+)(?:\\.\\d+)?$"));
    const QRegularExpressionMatch match = local.match(display);
    if (!match.hasMatch())
        return true;
    return QFileInfo(QStringLiteral("/tmp/.X11-unix/X") + match.captured(1)).exists();
}

} // namespace

bool DisplayAvailability::hasDisplay(const QProcessEnvironment& environment)
{
    return hasWaylandSocket(environment) || hasXDisplay(environment);
}

} // namespace quorvel
