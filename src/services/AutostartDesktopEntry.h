#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::AutostartDesktopEntry {

// The Exec value that runs `program` without arguments: quoted where the desktop entry rules require it,
// with "%" doubled and the string escapes applied, so every desktop splits it back into `program`.
[[nodiscard]] QString execValue(const QString& program);

// The complete UTF-8 entry that starts `program` when the user logs in.
[[nodiscard]] QByteArray contents(const QString& program);

// Whether a desktop would start this entry at login: its [Desktop Entry] group exists and says neither
// Hidden=true nor X-GNOME-Autostart-enabled=false.
[[nodiscard]] bool startsAtLogin(const QByteArray& contents);

} // namespace quorvel::AutostartDesktopEntry
