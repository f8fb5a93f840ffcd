#pragma once

namespace quorvel::TerminalOutput {

// Whether the standard error is a terminal, where a progress line rewritten in place is read as it
// changes instead of piling up in a log.
[[nodiscard]] bool isErrorTerminal();

} // namespace quorvel::TerminalOutput
