#pragma once

#include <QString>

#include <optional>

class QSettings;

namespace quorvel {

// The controller's keys in the user's preferences. Stored in an INI file, where a bool is the
// text "true" or "false": exactly those two texts read as bools, anything else is "not a bool".
class ControllerPreferences
{
public:
    static inline const QString isPausedKey = QStringLiteral("Quorvel.IsPaused");
    static inline const QString notificationsEnabledKey = QStringLiteral("Quorvel.NotificationsEnabled");
    static inline const QString delayedOrganizationEnabledKey = QStringLiteral("Quorvel.DelayedOrganizationEnabled");
    static inline const QString organizeExtractedFoldersKey = QStringLiteral("Quorvel.OrganizeExtractedFolders");
    static inline const QString onboardingCompletedKey = QStringLiteral("Quorvel.OnboardingCompleted");

    explicit ControllerPreferences(QSettings& settings) : m_settings(settings) {}

    [[nodiscard]] QSettings& settings() const { return m_settings; }

    // The stored bool, or nothing when the key is absent or holds anything but a bool.
    [[nodiscard]] std::optional<bool> storedBool(const QString& key) const;
    [[nodiscard]] bool boolValue(const QString& key, bool fallback) const { return storedBool(key).value_or(fallback); }
    void setBool(const QString& key, bool value);

    [[nodiscard]] bool isPaused() const { return boolValue(isPausedKey, false); }
    [[nodiscard]] bool notificationsEnabled() const { return boolValue(notificationsEnabledKey, false); }
    [[nodiscard]] bool delayedOrganizationEnabled() const { return boolValue(delayedOrganizationEnabledKey, false); }
    [[nodiscard]] bool organizeExtractedFolders() const { return boolValue(organizeExtractedFoldersKey, true); }
    // Read afresh every time: another view may complete onboarding while the controller runs.
    [[nodiscard]] bool onboardingCompleted() const { return boolValue(onboardingCompletedKey, false); }

private:
    QSettings& m_settings;
};

} // namespace quorvel
