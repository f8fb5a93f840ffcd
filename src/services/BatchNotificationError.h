#pragma once

#include "services/NotificationCenterError.h"

#include <QString>

namespace quorvel {

// Why a batch summary or a permission request failed.
struct BatchNotificationError
{
    enum class Kind {
        negativeCount,      // a count below zero was passed
        notificationCenter, // the centre failed; centerError says how
    };

    Kind kind = Kind::negativeCount;
    NotificationCenterError centerError;

    // "Notification counts cannot be negative." or the centre's own text.
    [[nodiscard]] QString description() const;

    friend bool operator==(const BatchNotificationError&, const BatchNotificationError&) = default;
};

} // namespace quorvel
