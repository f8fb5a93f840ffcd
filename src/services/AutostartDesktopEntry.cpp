/*
 * Writes the desktop entry that launches a program at login, and judges whether an existing entry
 * is still active. Writing applies three layers to the program path in turn: argument quoting, "%"
 * doubling and string escaping. Reading is a small line scanner that looks only at the main group
 * and the two keys that can switch the entry off.
 */
#include "services/AutostartDesktopEntry.h"

#include <QList>

namespace quorvel::AutostartDesktopEntry {
namespace {

// Any of these forces quotes around the argument. "%" is not among them because execValue()
// doubles it instead.
const QString reservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

QString quotedArgument(const QString& argument)
{
    // An empty argument needs quotes too, or it would vanish when the line is split.
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.cbegin(), argument.cend(), [](QChar character) {
                                 return reservedCharacters.contains(character);
                             });
    if (!needsQuotes)
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar character : argument) {
        // These four keep a special meaning inside double quotes; the other reserved characters
        // are covered by the quotes alone.
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    return quoted + u'"';
}

// The escapes every string value goes through; a reader undoes them before it splits the arguments.
QString escapedStringValue(const QString& value)
{
    QString escaped;
    for (const QChar character : value) {
        switch (character.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// Not the opposite of isFalse(): a value such as "maybe" is neither, so startsAtLogin() lets it
// change nothing.
bool isTrue(const QByteArray& value)
{
    return value == "true" || value == "1";
}

bool isFalse(const QByteArray& value)
{
    return value == "false" || value == "0";
}

} // namespace

QString execValue(const QString& program)
{
    // String escaping has to come last because a reader undoes it first. The path /opt/a$b is
    // quoted to "/opt/a\$b" and then escaped to "/opt/a\\$b"; /opt/50% needs no quotes and becomes
    // /opt/50%%.
    QString line = quotedArgument(program);
    line.replace(u'%', QStringLiteral("%%"));
    return escapedStringValue(line);
}

QByteArray contents(const QString& program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Quorvel\n");
    // The value stays on one line even if the path holds a line break, since the escaping writes
    // that as \n.
    text += QStringLiteral("Exec=") + execValue(program) + u'\n';
    text += QStringLiteral("Icon=com.tessmark.Quorvel\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool startsAtLogin(const QByteArray& contents)
{
    bool inMainGroup = false;
    bool sawMainGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other group header ends the main group, so keys of an action group further down
            // are not considered.
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype separator = line.indexOf('=');
        if (separator < 0)
            continue;
        const QByteArray key = line.first(separator).trimmed();
        const QByteArray value = line.sliced(separator + 1).trimmed();
        // One switched-off key settles the answer, whatever the following lines say.
        if (key == "Hidden" && isTrue(value))
            return false;
        if (key == "X-GNOME-Autostart-enabled" && isFalse(value))
            return false;
    }
    // Without a main group there is nothing to start, so empty contents give false.
    return sawMainGroup;
}

} // namespace quorvel::AutostartDesktopEntry
