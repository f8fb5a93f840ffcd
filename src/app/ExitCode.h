#pragma once

namespace quorvel {

// Exit statuses of the quorvel program; scripts rely on them.
enum class ExitCode {
    success = 0,
    failure = 1,    // the command was understood but could not be done
    usageError = 2, // the command line itself is wrong
    noInstance = 3, // the command needs a running instance and none runs
};

} // namespace quorvel
