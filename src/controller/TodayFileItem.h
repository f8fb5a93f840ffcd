#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace quorvel {

// One entry of today's list. Lists tell entries apart by `id`.
struct TodayFileItem
{
    QString id; // the standardised absolute path
    QString name;
    QDateTime completedAt;
    QString fileSystemIdentity; // at listing time
    bool isDirectory = false;

    friend bool operator==(const TodayFileItem&, const TodayFileItem&) = default;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::TodayFileItem)
