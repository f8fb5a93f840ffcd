/*
 * Picks the feed address from the first source that is not blank after trimming, so a variable or
 * preference holding only spaces falls through to the next one.
 */
#include "services/UpdateFeedAddress.h"

#include <QSettings>

namespace quorvel {

QUrl UpdateFeedAddress::builtIn()
{
    return QUrl(QStringLiteral(QUORVEL_DEFAULT_UPDATE_FEED_URL).trimmed());
}

QUrl UpdateFeedAddress::configured(const QSettings& preferences)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return QUrl(fromEnvironment);
    const QString fromPreferences = preferences.value(preferenceKey).toString().trimmed();
    if (!fromPreferences.isEmpty())
        return QUrl(fromPreferences);
    return builtIn();
}

} // namespace quorvel
