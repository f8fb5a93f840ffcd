#pragma once

#include <QString>
#include <QStringView>

namespace quorvel::TerminalOutput {

// Whether the standard error is a terminal, where a progress line rewritten in place is read as it
// changes instead of piling up in a log.
[[nodiscard]] bool isErrorTerminal();

// Text from outside (file names, paths, messages quoting them) made safe to print as one field:
// a terminal would obey control characters and bidirectional overrides, so a name could retitle
// the window, forge a line or read backwards. Line feed, carriage return and tab become \n, \r
// and \t; other C0 controls and DEL become \xHH; C1 controls, the bidirectional marks, embeddings,
// overrides and isolates become \uHHHH. A backslash is doubled so that every escape reads one way.
[[nodiscard]] QString printable(QStringView text);
// The same for text whose own line breaks are meant: each line is escaped, the breaks are kept.
[[nodiscard]] QString printableLines(QStringView text);

} // namespace quorvel::TerminalOutput
