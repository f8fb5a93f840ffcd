#pragma once

#include <QString>

namespace quorvel {

// Why launch at login could not be switched.
struct LoginItemError
{
    enum class Kind {
        unavailable,  // no configuration folder, or the running program's path is unknown
        writeFailed,  // path: the entry; reason: the system's text
        removeFailed, // path: the entry; reason: the system's text
    };

    Kind kind = Kind::unavailable;
    QString path;
    QString reason;

    [[nodiscard]] QString description() const;

    friend bool operator==(const LoginItemError&, const LoginItemError&) = default;
};

} // namespace quorvel
