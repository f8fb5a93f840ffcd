#pragma once

namespace quorvel::TerminalInput {

// Whether the standard input is a terminal, so a question asked there can be answered.
[[nodiscard]] bool isTerminal();

} // namespace quorvel::TerminalInput
