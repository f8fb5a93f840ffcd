#pragma once

#include <QString>

namespace quorvel {

// Why a request to the running instance got no answer.
struct ControlClientError
{
    enum class Kind {
        noInstance,       // nothing listens on the control socket: no instance runs
        refused,          // the instance closed the connection without answering, or runs as another user
        timedOut,         // no complete answer in time
        malformedAnswer,  // the answer is not one JSON object line
        connectionFailed, // any other socket failure
    };

    Kind kind = Kind::noInstance;
    QString detail;

    [[nodiscard]] QString description() const;
};

} // namespace quorvel
