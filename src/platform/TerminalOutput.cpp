/*
 * Turns untrusted text into visible escapes before it reaches a terminal, and tells whether
 * standard error is one. The line-keeping variant splits at line feeds and passes each piece
 * through the single-field one, so both share the same escapes.
 */
#include "platform/TerminalOutput.h"

#include <unistd.h>

namespace quorvel::TerminalOutput {

namespace {

bool isBidirectionalControl(char16_t unit)
{
    return unit == u'\u061c' || unit == u'\u200e' || unit == u'\u200f' || (unit >= u'\u202a' && unit <= u'\u202e') ||
           (unit >= u'\u2066' && unit <= u'\u2069');
}

QString hex(char16_t unit, int digits)
{
    // Pads with zeros to the given width: unit 0x07 with two digits gives "07", which printable()
    // shows as \x07.
    return QStringLiteral("%1").arg(uint(unit), digits, 16, QLatin1Char('0'));
}

} // namespace

bool isErrorTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

QString printable(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Works on UTF-16 units; surrogates match no escaped range, so characters outside the basic
    // plane pass through whole.
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (unit == u'\n')
            escaped += QStringLiteral("\\n");
        else if (unit == u'\r')
            escaped += QStringLiteral("\\r");
        else if (unit == u'\t')
            escaped += QStringLiteral("\\t");
        else if (unit < 0x20 || unit == 0x7f)
            escaped += QStringLiteral("\\x") + hex(unit, 2);
        else if ((unit >= 0x80 && unit <= 0x9f) || isBidirectionalControl(unit))
            escaped += QStringLiteral("\\u") + hex(unit, 4);
        else
            escaped += character;
    }
    return escaped;
}

QString printableLines(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    bool first = true;
    // Only line feeds separate lines, so "a\r\nb" keeps its break but shows the carriage return as
    // \r.
    for (const QStringView line : text.split(u'\n')) {
        if (!first)
            escaped += u'\n';
        escaped += printable(line);
        first = false;
    }
    return escaped;
}

} // namespace quorvel::TerminalOutput
