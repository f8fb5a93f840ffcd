#pragma once

#include "app/SettingSwitch.h"

#include <QString>

#include <expected>

class QSettings;

namespace quorvel {

class LoginItemService;

// The switches where they are kept — the preferences file under the controller's keys and the
// autostart entry — for when no instance runs to change them. The next start reads them.
class StoredSettingSwitches
{
public:
    // Both must outlive this object.
    StoredSettingSwitches(QSettings& preferences, LoginItemService& loginItem);

    [[nodiscard]] bool value(SettingSwitch setting) const;
    // The error says why the switch could not be stored.
    [[nodiscard]] std::expected<void, QString> setValue(SettingSwitch setting, bool value);

private:
    QSettings& m_preferences;
    LoginItemService& m_loginItem;
};

} // namespace quorvel
