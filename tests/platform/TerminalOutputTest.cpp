/*
 * Checks how text is prepared for a terminal: control and text-direction characters come out as
 * visible backslash escapes, while other scripts, accents and emoji stay as they are. One function
 * escapes line breaks too, for text that must stay on one line; the other leaves line feeds alone.
 */
#include "platform/TerminalOutput.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

TEST(TerminalOutput, printableEscapesEveryCharacterATerminalWouldObey)
{
    struct Row
    {
        const char* name;
        QString text;
        QString printed;
    };
    // Line feed, tab and return get letter escapes, other codes below U+0080 get two hex digits
    // and higher ones four. A backslash is doubled so that a name containing the text \x1b cannot
    // be mistaken for an escaped control character.
    const QList<Row> rows{
        {"ordinary name", u"报告 2026 (1).pdf"_s, u"报告 2026 (1).pdf"_s},
        {"line feed forging a line", u"a.txt\n2026-12-17\tpresent\tx"_s, u"a.txt\\n2026-12-17\\tpresent\\tx"_s},
        {"carriage return", u"a\rb"_s, u"a\\rb"_s},
        {"title escape sequence", u"\x1b]0;owned\x07.bin"_s, u"\\x1b]0;owned\\x07.bin"_s},
        {"nul and unit separator", QString(u"a"_s + QChar(0) + u"b\x1f"_s), u"a\\x00b\\x1f"_s},
        {"delete", u"a\x7f"_s, u"a\\x7f"_s},
        {"C1 controls", u"\u0080x\u009b31m\u009f"_s, u"\\u0080x\\u009b31m\\u009f"_s},
        {"just outside C1", u"\u00a0\u00e9"_s, u"\u00a0\u00e9"_s},
        {"right-to-left override", u"invoice\u202efdp.exe"_s, u"invoice\\u202efdp.exe"_s},
        {"embeddings and overrides", u"\u202a\u202b\u202c\u202d"_s, u"\\u202a\\u202b\\u202c\\u202d"_s},
        {"isolates", u"\u2066\u2067\u2068\u2069"_s, u"\\u2066\\u2067\\u2068\\u2069"_s},
        {"marks", u"\u200e\u200f\u061c"_s, u"\\u200e\\u200f\\u061c"_s},
        {"backslash is doubled", u"C:\\new\\x1b"_s, u"C:\\\\new\\\\x1b"_s},
        {"characters outside the basic plane", u"\U0001F600.png"_s, u"\U0001F600.png"_s},
        {"empty", QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TerminalOutput::printable(row.text), row.printed);
    }
}

TEST(TerminalOutput, printableLinesKeepsTheLineBreaksItWasGiven)
{
    // The return before a line feed is still escaped, and the empty line stays.
    EXPECT_EQ(TerminalOutput::printableLines(u"first \x1b[2J\nsecond\r\n\nlast\u202e"_s),
              u"first \\x1b[2J\nsecond\\r\n\nlast\\u202e"_s);
    EXPECT_EQ(TerminalOutput::printableLines(u"\n"_s), u"\n"_s);
    EXPECT_EQ(TerminalOutput::printableLines(QString()), QString());
}
