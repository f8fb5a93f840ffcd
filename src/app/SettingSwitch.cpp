/*
 * Translates the settings switches and their on/off values to and from the words used for them.
 * settingSwitchName() holds the only spelling of each name; the lookup and the list are built from
 * it by walking allSettingSwitches, so a new switch must be added to both.
 */
#include "app/SettingSwitch.h"

#include <QStringList>

namespace quorvel {

QString settingSwitchName(SettingSwitch setting)
{
    switch (setting) {
    case SettingSwitch::notifications:
        return QStringLiteral("notifications");
    case SettingSwitch::delayedOrganization:
        return QStringLiteral("delayed-organization");
    case SettingSwitch::organizeExtractedFolders:
        return QStringLiteral("organize-extracted-folders");
    case SettingSwitch::launchAtLogin:
        return QStringLiteral("launch-at-login");
    }
    return QString();
}

std::optional<SettingSwitch> settingSwitch(QStringView name)
{
    for (const SettingSwitch setting : allSettingSwitches) {
        // The match is exact and case-sensitive: "Notifications" finds nothing.
        if (settingSwitchName(setting) == name)
            return setting;
    }
    return std::nullopt;
}

QString settingSwitchNames()
{
    QStringList names;
    for (const SettingSwitch setting : allSettingSwitches)
        names.append(settingSwitchName(setting));
    return names.join(QStringLiteral(", "));
}

std::optional<bool> settingSwitchValue(QStringView word)
{
    if (word == u"on")
        return true;
    if (word == u"off")
        return false;
    // Any other word, such as "true" or "ON", gives no value, so the caller can tell a mistake
    // from "off".
    return std::nullopt;
}

QString settingSwitchWord(bool value)
{
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace quorvel
