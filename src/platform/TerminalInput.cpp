/*
 * Asks isatty about standard input; a failed check counts as no.
 */
#include "platform/TerminalInput.h"

#include <unistd.h>

namespace quorvel::TerminalInput {

bool isTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

} // namespace quorvel::TerminalInput
