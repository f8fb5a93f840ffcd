#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quorvel {

// The four switches of the settings that the command line lists and sets, by their names there.
enum class SettingSwitch {
    notifications,
    delayedOrganization,
    organizeExtractedFolders,
    launchAtLogin,
};

inline constexpr std::array allSettingSwitches{SettingSwitch::notifications, SettingSwitch::delayedOrganization,
                                               SettingSwitch::organizeExtractedFolders, SettingSwitch::launchAtLogin};

// "notifications", "delayed-organization", "organize-extracted-folders", "launch-at-login".
[[nodiscard]] QString settingSwitchName(SettingSwitch setting);
[[nodiscard]] std::optional<SettingSwitch> settingSwitch(QStringView name);
// Every name, comma-separated, for a usage error.
[[nodiscard]] QString settingSwitchNames();
// "on" or "off".
[[nodiscard]] std::optional<bool> settingSwitchValue(QStringView word);
[[nodiscard]] QString settingSwitchWord(bool value);

} // namespace quorvel
