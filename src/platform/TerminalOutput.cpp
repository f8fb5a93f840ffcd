#include "platform/TerminalOutput.h"

#include <unistd.h>

namespace quorvel::TerminalOutput {

bool isErrorTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace quorvel::TerminalOutput
