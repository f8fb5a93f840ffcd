#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace quorvel {

// Where the update feed is: the environment variable QUORVEL_UPDATE_FEED_URL, else the preference
// "Quorvel.UpdateFeedURL", else the address built in (CMake's QUORVEL_UPDATE_FEED_URL, empty by
// default). Empty everywhere means there is no feed and updates cannot be checked.
class UpdateFeedAddress
{
public:
    static constexpr char environmentVariable[] = "QUORVEL_UPDATE_FEED_URL";
    static inline const QString preferenceKey = QStringLiteral("Quorvel.UpdateFeedURL");

    [[nodiscard]] static QUrl builtIn();
    [[nodiscard]] static QUrl configured(const QSettings& preferences);
};

} // namespace quorvel
