/*
 * Reads and writes the switches straight in their storage, which has two backends: three switches
 * are booleans in the preferences, and launch at login belongs to the login item service. value()
 * and setValue() both branch on that split. No copy of a switch is kept here, so a read asks the
 * backend.
 */
#include "app/StoredSettingSwitches.h"

#include "controller/ControllerPreferences.h"
#include "services/LoginItemService.h"

#include <QCoreApplication>
#include <QSettings>

namespace quorvel {
namespace {

// Empty for launchAtLogin, which has no key; setValue() deals with that switch before it asks for
// one.
QString preferenceKey(SettingSwitch setting)
{
    switch (setting) {
    case SettingSwitch::notifications:
        return ControllerPreferences::notificationsEnabledKey;
    case SettingSwitch::delayedOrganization:
        return ControllerPreferences::delayedOrganizationEnabledKey;
    case SettingSwitch::organizeExtractedFolders:
        return ControllerPreferences::organizeExtractedFoldersKey;
    case SettingSwitch::launchAtLogin:
        break;
    }
    return QString();
}

} // namespace

StoredSettingSwitches::StoredSettingSwitches(QSettings& preferences, LoginItemService& loginItem)
    : m_preferences(preferences), m_loginItem(loginItem)
{
}

bool StoredSettingSwitches::value(SettingSwitch setting) const
{
    const ControllerPreferences preferences(m_preferences);
    switch (setting) {
    case SettingSwitch::notifications:
        return preferences.notificationsEnabled();
    case SettingSwitch::delayedOrganization:
        return preferences.delayedOrganizationEnabled();
    case SettingSwitch::organizeExtractedFolders:
        return preferences.organizeExtractedFolders();
    case SettingSwitch::launchAtLogin:
        return m_loginItem.isEnabled();
    }
    return false;
}

std::expected<void, QString> StoredSettingSwitches::setValue(SettingSwitch setting, bool value)
{
    if (setting == SettingSwitch::launchAtLogin) {
        if (auto changed = m_loginItem.setEnabled(value); !changed)
            return std::unexpected(changed.error().description());
        return {};
    }
    ControllerPreferences(m_preferences).setBool(preferenceKey(setting), value);
    // A value set in QSettings may stay in memory for a while. sync() writes it out now, so that
    // status() can tell about a failed write before success is returned.
    m_preferences.sync();
    if (m_preferences.status() != QSettings::NoError)
        return std::unexpected(
            QCoreApplication::translate("StoredSettingSwitches", "The preferences file %1 could not be written.")
                .arg(m_preferences.fileName()));
    return {};
}

} // namespace quorvel
