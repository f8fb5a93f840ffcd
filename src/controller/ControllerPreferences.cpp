#include "controller/ControllerPreferences.h"

#include <QSettings>

namespace quorvel {

std::optional<bool> ControllerPreferences::storedBool(const QString& key) const
{
    const QVariant value = m_settings.value(key);
    // A value set in this process can still be a typed bool, while one read from the INI file
    // arrives as text, so both forms are accepted.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

void ControllerPreferences::setBool(const QString& key, bool value)
{
    m_settings.setValue(key, value);
    // Written out at once, not at some later event loop turn.
    m_settings.sync();
}

} // namespace quorvel
