/*
 * Reads a key file into a hash of unescaped main-group values, then turns its Exec value into an
 * argument list for one file. Escapes are undone in two passes that must stay in this order:
 * parse() undoes the string escapes of every value it keeps, and splitExec() later undoes the
 * quoting of Exec alone. Both acceptsFiles() and commandForFile() split the stored line afresh on
 * each call and look for field codes only after splitting, so text put in for a code is never
 * split or expanded again.
 */
#include "services/DesktopEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

namespace quorvel {
namespace {

// The string escapes of the key-file format.
QString unescaped(QStringView raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype index = 0; index < raw.size(); ++index) {
        const QChar character = raw[index];
        // A backslash that is the last character has nothing to escape and is kept as it stands.
        if (character != u'\\' || index + 1 == raw.size()) {
            value += character;
            continue;
        }
        const QChar next = raw[++index];
        switch (next.unicode()) {
        case u's':
            value += u' ';
            break;
        case u'n':
            value += u'\n';
            break;
        case u't':
            value += u'\t';
            break;
        case u'r':
            value += u'\r';
            break;
        case u'\\':
            value += u'\\';
            break;
        default:
            // Other escapes belong to the value's own syntax (the Exec quoting rules).
            value += u'\\';
            // Keeping the backslash leaves work for splitExec(). Inside a quoted Exec argument,
            // four backslashes in the file become two here and one there, while \$ passes through
            // here unchanged and becomes $ there.
            value += next;
        }
    }
    return value;
}

// One argument of the Exec line as written, before its field codes are filled in.
struct ExecWord
{
    // Both members grow together, one flag per character, so an index into text is also valid in
    // quoted.
    QString text;
    QList<bool> quoted; // per character: written inside double quotes
};

// Walks the line once with two states, inside and outside double quotes. Quotes and their escapes
// are removed from the text, and the quoted flags are what still tells a literal % from the start
// of a field code. The error is a translated sentence that commandForFile() passes on.
std::expected<QList<ExecWord>, QString> splitExec(const QString& exec)
{
    QList<ExecWord> words;
    ExecWord current;
    bool inWord = false;
    bool inQuotes = false;
    // Ends the current word if one was begun. Runs of blanks therefore add no empty words, and the
    // reset gives the moved-from word a known state again.
    const auto finish = [&] {
        if (inWord)
            words.append(std::move(current));
        current = ExecWord{};
        inWord = false;
    };
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar character = exec[index];
        if (inQuotes) {
            if (character == u'"') {
                // A closing quote does not end the word: a"b c"d is the single word ab cd, with
                // only the three middle characters marked as quoted.
                inQuotes = false;
            } else if (character == u'\\') {
                if (index + 1 == exec.size())
                    return std::unexpected(
                        QCoreApplication::translate("DesktopEntry", "the Exec line ends inside an escape"));
                const QChar escaped = exec[++index];
                // Inside quotes a backslash may precede only a double quote, backquote, dollar
                // sign or backslash; anything else makes the whole line unusable.
                if (escaped != u'"' && escaped != u'`' && escaped != u'$' && escaped != u'\\')
                    return std::unexpected(
                        QCoreApplication::translate("DesktopEntry", "the Exec line has an invalid escape"));
                current.text += escaped;
                current.quoted.append(true);
            } else {
                current.text += character;
                current.quoted.append(true);
            }
            continue;
        }
        if (character == u' ' || character == u'\t' || character == u'\n') {
            finish();
        } else if (character == u'"') {
            inQuotes = true;
            // The opening quote already begins a word, so "" yields an empty argument instead of
            // vanishing.
            inWord = true;
        } else {
            current.text += character;
            current.quoted.append(false);
            inWord = true;
        }
    }
    if (inQuotes)
        return std::unexpected(QCoreApplication::translate("DesktopEntry", "the Exec line has an unterminated quote"));
    // The last word has no blank after it to end it.
    finish();
    return words;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll(), path);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& contents, QString path)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(contents);
    // One invalid byte sequence rejects the whole file, whichever group it is in.
    if (decoder.hasError())
        return std::nullopt;
    QHash<QString, QString> values;
    bool sawMainGroup = false;
    bool inMainGroup = false;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes the carriage return of CRLF line ends.
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // Each header switches collecting on or off, so an Exec key in another group cannot
            // replace the main one.
            inMainGroup = trimmed == QString(u'[' + mainGroup + u']');
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        // Skips lines without an equals sign (-1) and lines with an empty key (0).
        const qsizetype separator = trimmed.indexOf(u'=');
        if (separator <= 0)
            continue;
        const QString key = trimmed.left(separator).trimmed().toString();
        // Localised variants ("Name[fr]") are not what a launcher runs or checks.
        if (key.contains(u'[') || values.contains(key))
            continue;
        // Only the first equals sign separates, so Exec=env A=b app keeps "env A=b app". The first
        // of several equal keys wins. Trimming comes before unescaping, so a leading \s survives
        // as a space.
        values.insert(key, unescaped(trimmed.mid(separator + 1).trimmed()));
    }
    if (!sawMainGroup)
        return std::nullopt;
    return DesktopEntry(std::move(path), std::move(values));
}

QStringList DesktopEntry::applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<QString> DesktopEntry::locate(const QString& fileName)
{
    // The folders come in order of precedence, so the first match hides files of the same name in
    // later ones.
    for (const QString& folder : applicationFolders()) {
        const QString candidate = folder + u'/' + fileName;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> DesktopEntry::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    // A missing key gives nothing, while a key with an empty value gives an empty string.
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

bool DesktopEntry::acceptsFiles() const
{
    const std::optional<QString> exec = value(QStringLiteral("Exec"));
    if (!exec)
        return false;
    const auto words = splitExec(*exec);
    if (!words)
        return false;
    for (const ExecWord& word : *words) {
        for (qsizetype index = 0; index + 1 < word.text.size(); ++index) {
            if (word.quoted[index] || word.text[index] != u'%')
                continue;
            const QChar code = word.text[index + 1];
            if (code == u'f' || code == u'F' || code == u'u' || code == u'U')
                return true;
            // Steps over the code's second character. In %%f the second % would otherwise pair
            // with the f and be taken for a file code.
            ++index; // "%%" and other codes
        }
    }
    return false;
}

std::expected<QStringList, QString> DesktopEntry::commandForFile(const QString& filePath) const
{
    const std::optional<QString> exec = value(QStringLiteral("Exec"));
    if (!exec || exec->trimmed().isEmpty())
        return std::unexpected(QCoreApplication::translate("DesktopEntry", "the desktop entry has no Exec line"));
    const auto words = splitExec(*exec);
    if (!words)
        return std::unexpected(words.error());
    const QString fileUrl = QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);

    QStringList arguments;
    for (const ExecWord& word : *words) {
        // Codes that stand for whole arguments must stand alone.
        if (word.text.size() == 2 && !word.quoted[0] && word.text[0] == u'%') {
            // A lone %f or %u matches none of the cases here and goes on to the loop below, which
            // makes it one argument as well.
            const QChar code = word.text[1];
            if (code == u'F') {
                arguments.append(filePath);
                continue;
            }
            if (code == u'U') {
                arguments.append(fileUrl);
                continue;
            }
            if (code == u'i') {
                if (const auto icon = value(QStringLiteral("Icon")); icon && !icon->isEmpty())
                    arguments.append({QStringLiteral("--icon"), *icon});
                // Without an icon the word adds no argument at all, not an empty one.
                continue;
            }
        }
        QString argument;
        for (qsizetype index = 0; index < word.text.size(); ++index) {
            const QChar character = word.text[index];
            // A percent sign written inside quotes is literal.
            if (word.quoted[index] || character != u'%') {
                argument += character;
                continue;
            }
            if (index + 1 == word.text.size())
                return std::unexpected(QCoreApplication::translate("DesktopEntry", "the Exec line ends with a lone %"));
            // Codes may sit inside a longer word: --file=%f with /tmp/a b gives the one argument
            // --file=/tmp/a b. %F, %U and %i are not listed here, so within a longer word they are
            // errors.
            switch (word.text[++index].unicode()) {
            case u'%':
                argument += u'%';
                break;
            case u'f':
                argument += filePath;
                break;
            case u'u':
                argument += fileUrl;
                break;
            case u'c':
                argument += value(QStringLiteral("Name")).value_or(QString());
                break;
            case u'k':
                argument += m_path;
                break;
            case u'd':
            case u'D':
            case u'n':
            case u'N':
            case u'v':
            case u'm':
                break; // deprecated codes are dropped
            default:
                return std::unexpected(
                    QCoreApplication::translate("DesktopEntry", "the Exec line has an invalid field code"));
            }
        }
        arguments.append(argument);
    }
    // The list is empty when the line holds nothing but an %i without an icon, and the first
    // argument is empty when the line starts with "".
    if (arguments.isEmpty() || arguments.constFirst().isEmpty())
        return std::unexpected(QCoreApplication::translate("DesktopEntry", "the Exec line names no program"));
    return arguments;
}

} // namespace quorvel
