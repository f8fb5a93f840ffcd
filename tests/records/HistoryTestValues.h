#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace quorvel::test {

// A UTC instant from milliseconds since 1970.
inline QDateTime utc(qint64 unixMilliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(unixMilliseconds, QTimeZone::utc());
}

// A record id whose number is readable in failures: 00000000-0000-0000-0000-<number in hex>.
inline QUuid uuid(int number)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 16, QLatin1Char('0')));
}

} // namespace quorvel::test
