#pragma once

#include <QDateTime>

#include <functional>

namespace quorvel {

// The current instant. Injected wherever a decision depends on "now" so tests can set the time.
using WallClock = std::function<QDateTime()>;

[[nodiscard]] inline WallClock systemWallClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace quorvel
