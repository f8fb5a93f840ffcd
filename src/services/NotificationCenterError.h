#pragma once

#include <QString>

namespace quorvel {

// A failure reported by a notification centre, passed on unchanged.
struct NotificationCenterError
{
    QString message; // the centre's own text

    [[nodiscard]] QString description() const { return message; }

    friend bool operator==(const NotificationCenterError&, const NotificationCenterError&) = default;
};

} // namespace quorvel
