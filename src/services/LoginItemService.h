#pragma once

#include "services/LoginItemError.h"
#include "services/LoginItemState.h"

#include <QString>

#include <expected>

namespace quorvel {

// Launch at login through the user's XDG autostart entry for this application. Switching on writes the
// entry atomically; switching off removes it. An entry the user turned off (Hidden=true or
// X-GNOME-Autostart-enabled=false) counts as off and is left as it is.
class LoginItemService
{
public:
    static constexpr char16_t entryFileName[] = u"com.tessmark.Quorvel.desktop";

    // The running program's entry in the user's autostart folder.
    LoginItemService();
    // The entry at `entryPath` (empty: launch at login is unavailable) that starts `programPath`.
    LoginItemService(QString entryPath, QString programPath);

    // "<XDG_CONFIG_HOME or ~/.config>/autostart/com.tessmark.Quorvel.desktop"; empty when the user has no
    // configuration folder.
    [[nodiscard]] static QString defaultEntryPath();

    [[nodiscard]] const QString& entryPath() const { return m_entryPath; }

    // disabled when there is no entry or it is switched off, enabled when a desktop would start it,
    // unavailable when no entry can exist or the one there cannot be read.
    [[nodiscard]] LoginItemState state() const;
    [[nodiscard]] bool isEnabled() const { return state() == LoginItemState::enabled; }

    // Switches launch at login. Enabling an enabled entry writes nothing; disabling when nothing is enabled
    // removes nothing.
    [[nodiscard]] std::expected<void, LoginItemError> setEnabled(bool enabled);

private:
    [[nodiscard]] std::expected<void, LoginItemError> registerEntry();
    [[nodiscard]] std::expected<void, LoginItemError> unregisterEntry();

    QString m_entryPath;
    QString m_programPath;
};

} // namespace quorvel
