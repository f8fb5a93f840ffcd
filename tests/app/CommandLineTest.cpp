/*
 * Checks the command line parser from both sides: arguments that must become an exact
 * ShellCommand, and arguments that must be refused with a telling message. Both tables run through
 * the same parse call, with a program name put in front by argv(). The accepted table compares
 * whole commands, so an option that sets a field too many fails as surely as one that sets too
 * few. The last test reads the packaged desktop entry and feeds its launch line to the parser,
 * which ties the packaging to the accepted URL form.
 */
#include "app/CommandLine.h"
#include "services/DesktopEntry.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Starts from a default command, so a row spells out only the fields its arguments should change
// and the comparison still covers the others at their defaults. An empty `adjust` is skipped,
// because calling an empty std::function throws.
ShellCommand commandWith(ShellCommand::Verb verb, const std::function<void(ShellCommand&)>& adjust = {})
{
    ShellCommand command;
    command.verb = verb;
    if (adjust)
        adjust(command);
    return command;
}

// The parser is given a full argument list whose first entry is the program name; without it the
// first real argument would take that place.
QStringList argv(const QStringList& arguments)
{
    return QStringList{u"quorvel"_s} + arguments;
}

} // namespace

// Each row is parsed and compared as a whole. Rows that look alike pin down the differences:
// "undo" and "undo --last" give the same command, and after "explain" the word "organize" is a
// path and not a second verb.
TEST(CommandLine, turnsArgumentsIntoTypedCommands)
{
    using Verb = ShellCommand::Verb;
    struct Row
    {
        QStringList arguments;
        ShellCommand expected;
    };
    // The empty first row stands for a start without arguments, which must yield the run verb. Add
    // a row here when a verb or option is added, with every field that differs from the default.
    const QList<Row> rows{
        {{}, commandWith(Verb::run)},
        {{u"--headless"_s}, commandWith(Verb::run, [](ShellCommand& c) { c.headless = true; })},
        {{u"--windowed"_s}, commandWith(Verb::run, [](ShellCommand& c) { c.windowed = true; })},
        {{u"setup"_s}, commandWith(Verb::setup)},
        {{u"setup"_s, u"--folder"_s, u"/home/u/Downloads"_s},
         commandWith(Verb::setup, [](ShellCommand& c) { c.folder = u"/home/u/Downloads"_s; })},
        {{u"setup"_s, u"--folder=Downloads"_s, u"--organize-existing"_s, u"--launch-at-login"_s},
         commandWith(Verb::setup,
                     [](ShellCommand& c) {
                         // The relative folder is expected back as it was typed: parsing does not
                         // resolve it against a working directory. The row also shows that
                         // "--folder=value" and "--folder value" mean the same.
                         c.folder = u"Downloads"_s;
                         c.organizeExisting = true;
                         c.launchAtLogin = true;
                     })},
        // Options may come before the verb, GNU style.
        {{u"--organize-existing"_s, u"setup"_s},
         commandWith(Verb::setup, [](ShellCommand& c) { c.organizeExisting = true; })},
        {{u"pause"_s}, commandWith(Verb::pause)},
        {{u"resume"_s}, commandWith(Verb::resume)},
        {{u"status"_s}, commandWith(Verb::status)},
        {{u"status"_s, u"--json"_s}, commandWith(Verb::status, [](ShellCommand& c) { c.json = true; })},
        {{u"--version"_s}, commandWith(Verb::version)},
        {{u"--help"_s}, commandWith(Verb::help)},
        {{u"-h"_s}, commandWith(Verb::help)},
        // Help wins over anything else on the line, even a mistake.
        {{u"pause"_s, u"--json"_s, u"--help"_s}, commandWith(Verb::help)},
        // After "--" a word is an argument, not an option.
        {{u"--"_s, u"status"_s}, commandWith(Verb::status)},
        {{u"organize"_s}, commandWith(Verb::organize)},
        {{u"organize"_s, u"--dry-run"_s}, commandWith(Verb::organize, [](ShellCommand& c) { c.dryRun = true; })},
        {{u"organize"_s, u"--deep"_s, u"--yes"_s},
         commandWith(Verb::organize,
                     [](ShellCommand& c) {
                         c.deep = true;
                         c.yes = true;
                     })},
        {{u"--deep"_s, u"organize"_s, u"--dry-run"_s},
         commandWith(Verb::organize,
                     [](ShellCommand& c) {
                         c.deep = true;
                         c.dryRun = true;
                     })},
        {{u"explain"_s, u"a.zip"_s}, commandWith(Verb::explain, [](ShellCommand& c) { c.path = u"a.zip"_s; })},
        // A path that looks like an option is given after "--".
        {{u"explain"_s, u"--"_s, u"--odd name"_s},
         commandWith(Verb::explain, [](ShellCommand& c) { c.path = u"--odd name"_s; })},
        {{u"explain"_s, u"organize"_s}, commandWith(Verb::explain, [](ShellCommand& c) { c.path = u"organize"_s; })},
        {{u"undo"_s}, commandWith(Verb::undo)},
        {{u"undo"_s, u"--last"_s}, commandWith(Verb::undo)},
        {{u"undo"_s, u"--batch"_s, u"--dry-run"_s},
         commandWith(Verb::undo,
                     [](ShellCommand& c) {
                         // Batch and dry run are independent fields, so both must arrive; a batch
                         // together with "--last" or a record ID is a usage error in the next
                         // table.
                         c.undoBatch = true;
                         c.dryRun = true;
                     })},
        {{u"undo"_s, u"3F2504E0-4F89-41D3-9A0C-0305E82C3301"_s},
         commandWith(Verb::undo, [](ShellCommand& c) { c.recordID = u"3F2504E0-4F89-41D3-9A0C-0305E82C3301"_s; })},
        {{u"open-today"_s}, commandWith(Verb::openToday)},
        {{u"open-today"_s, u"--display"_s, u"DP-1"_s},
         commandWith(Verb::openToday, [](ShellCommand& c) { c.displayID = u"DP-1"_s; })},
        {{u"--display=runtime-0"_s, u"open-today"_s},
         commandWith(Verb::openToday, [](ShellCommand& c) { c.displayID = u"runtime-0"_s; })},
        // What the desktop passes for an opened quorvel:// URL.
        {{u"quorvel://open-today-folder"_s}, commandWith(Verb::openToday)},
        {{u"QUORVEL://Open-Today-Folder?display-id=HDMI_2"_s},
         commandWith(Verb::openToday, [](ShellCommand& c) { c.displayID = u"HDMI_2"_s; })},
        {{u"settings"_s}, commandWith(Verb::settings)},
        {{u"settings"_s, u"--json"_s}, commandWith(Verb::settings, [](ShellCommand& c) { c.json = true; })},
        {{u"settings"_s, u"launch-at-login"_s},
         commandWith(Verb::settings, [](ShellCommand& c) { c.setting = SettingSwitch::launchAtLogin; })},
        {{u"settings"_s, u"notifications"_s, u"on"_s},
         commandWith(Verb::settings,
                     [](ShellCommand& c) {
                         c.setting = SettingSwitch::notifications;
                         // "on" and "off" become true and false. The "launch-at-login" row above
                         // gives no such word and therefore expects settingValue to stay at its
                         // default.
                         c.settingValue = true;
                     })},
        {{u"settings"_s, u"delayed-organization"_s, u"off"_s, u"--json"_s},
         commandWith(Verb::settings,
                     [](ShellCommand& c) {
                         c.setting = SettingSwitch::delayedOrganization;
                         c.settingValue = false;
                         // "--json" goes with a settings change as well as with a plain listing,
                         // and it may follow the positional words.
                         c.json = true;
                     })},
        {{u"settings"_s, u"organize-extracted-folders"_s, u"off"_s},
         commandWith(Verb::settings,
                     [](ShellCommand& c) {
                         c.setting = SettingSwitch::organizeExtractedFolders;
                         c.settingValue = false;
                     })},
    };
    for (const Row& row : rows) {
        // Names the failing row in the test output, since all rows share the same assertions.
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const auto parsed = CommandLine::parse(argv(row.arguments));
        // The assertion must come before the dereference below: on a parse error there is no
        // command to compare, and the message says why.
        ASSERT_TRUE(parsed) << parsed.error().toStdString();
        EXPECT_EQ(*parsed, row.expected);
    }
}

// Each row must fail, and its message must contain a given piece of text, usually the offending
// word. The rest of the wording stays free to change. Several rows take an option that is valid
// for one verb and use it with another, such as "--json" with pause, so an option that is known
// but out of place must not pass silently.
TEST(CommandLine, reportsUsageErrorsInsteadOfGuessing)
{
    struct Row
    {
        QStringList arguments;
        // A part of the expected message, compared with regard to case: the row with
        // "Notifications" wants the capital letter back as it was typed.
        QString mentioned;
    };
    // Near misses are listed on purpose. "DP.1" is refused as a display, a trailing slash spoils
    // the action URL, "ON" is not "on", and a record ID in braces is not a record ID. An option
    // given twice is an error too, even though each value alone would do.
    const QList<Row> rows{
        {{u"organise"_s}, u"organise"_s},
        {{u"pause"_s, u"resume"_s}, u"resume"_s},
        {{u"--frobnicate"_s}, u"frobnicate"_s},
        {{u"status"_s, u"--folder"_s, u"/tmp"_s}, u"--folder"_s},
        {{u"pause"_s, u"--json"_s}, u"--json"_s},
        {{u"setup"_s, u"--json"_s}, u"--json"_s},
        {{u"status"_s, u"--headless"_s}, u"--headless"_s},
        {{u"status"_s, u"--windowed"_s}, u"--windowed"_s},
        {{u"--headless"_s, u"--windowed"_s}, u"exclude each other"_s},
        {{u"--launch-at-login"_s}, u"--launch-at-login"_s},
        {{u"setup"_s, u"--folder"_s}, u"folder"_s},
        {{u"setup"_s, u"--folder="_s}, u"--folder"_s},
        {{u"setup"_s, u"--folder"_s, u"/a"_s, u"--folder"_s, u"/b"_s}, u"--folder"_s},
        {{u"-headless"_s}, u"Unknown"_s},
        {{u"status"_s, u"--deep"_s}, u"--deep"_s},
        {{u"explain"_s, u"a.zip"_s, u"--dry-run"_s}, u"--dry-run"_s},
        {{u"setup"_s, u"--yes"_s}, u"--yes"_s},
        {{u"organize"_s, u"--json"_s}, u"--json"_s},
        {{u"organize"_s, u"--organize-existing"_s}, u"--organize-existing"_s},
        {{u"explain"_s}, u"path"_s},
        {{u"explain"_s, u""_s}, u"path"_s},
        {{u"explain"_s, u"a.zip"_s, u"b.zip"_s}, u"b.zip"_s},
        {{u"organize"_s, u"a.zip"_s}, u"a.zip"_s},
        {{u"status"_s, u"explain"_s}, u"explain"_s},
        {{u"status"_s, u"--display"_s, u"DP-1"_s}, u"--display"_s},
        {{u"open-today"_s, u"--display"_s, u"DP.1"_s}, u"--display"_s},
        {{u"open-today"_s, u"--display="_s}, u"--display"_s},
        {{u"open-today"_s, u"--display"_s, u"a"_s, u"--display"_s, u"b"_s}, u"--display"_s},
        {{u"open-today"_s, u"--json"_s}, u"--json"_s},
        {{u"quorvel://open-today-folder/"_s}, u"quorvel://open-today-folder/"_s},
        {{u"quorvel://open-today-folder?display-id="_s}, u"not a Quorvel action URL"_s},
        {{u"quorvel://open-today-folder"_s, u"--display"_s, u"DP-1"_s}, u"--display"_s},
        {{u"quorvel://open-today-folder"_s, u"status"_s}, u"status"_s},
        // An unknown switch is answered with the list of the known ones.
        {{u"settings"_s, u"paused"_s},
         u"notifications, delayed-organization, organize-extracted-folders, "
         u"launch-at-login"_s},
        {{u"settings"_s, u"Notifications"_s, u"on"_s}, u"Notifications"_s},
        {{u"settings"_s, u"notifications"_s, u"yes"_s}, u"'yes'"_s},
        {{u"settings"_s, u"notifications"_s, u"ON"_s}, u"'ON'"_s},
        {{u"settings"_s, u"notifications"_s, u"on"_s, u"off"_s}, u"off"_s},
        {{u"settings"_s, u"--deep"_s}, u"--deep"_s},
        {{u"undo"_s, u"--last"_s, u"--batch"_s}, u"one of"_s},
        {{u"undo"_s, u"--batch"_s, u"3F2504E0-4F89-41D3-9A0C-0305E82C3301"_s}, u"one of"_s},
        {{u"undo"_s, u"last"_s}, u"'last' is not a record ID"_s},
        {{u"undo"_s, u"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}"_s}, u"not a record ID"_s},
        {{u"undo"_s, u"a"_s, u"b"_s}, u"'b'"_s},
        {{u"undo"_s, u"--deep"_s}, u"--deep"_s},
        {{u"status"_s, u"--batch"_s}, u"--batch"_s},
        {{u"pause"_s, u"--dry-run"_s}, u"--dry-run"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const auto parsed = CommandLine::parse(argv(row.arguments));
        // Stops at a row that parses, because error() may be called only on a result without a
        // value.
        ASSERT_FALSE(parsed);
        EXPECT_TRUE(parsed.error().contains(row.mentioned)) << parsed.error().toStdString();
    }
}

// Follows an opened URL from the desktop entry to the parsed command. It fails if the entry stops
// claiming the scheme, or if its Exec line carries arguments that the parser does not accept next
// to a URL.
TEST(CommandLine, thePackagedDesktopEntryHandsQuorvelUrlsToTheProgram)
{
    // The macro must be a string literal, since it is joined to the path at compile time; the test
    // thus reads the entry in the source tree.
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/quorvel.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entry = DesktopEntry::parse(file.readAll(), file.fileName());
    ASSERT_TRUE(entry.has_value());
    // The value is a list separated by semicolons. Splitting it first makes the check match a
    // whole entry, where a plain substring search would also accept a longer scheme name.
    EXPECT_TRUE(entry->value(u"MimeType"_s).value_or(QString()).split(u';').contains(u"x-scheme-handler/quorvel"_s));
    // The desktop fills %u with the opened URL; the program must take that argument as the action.
    const QString exec = entry->value(u"Exec"_s).value_or(QString());
    // The next step cuts off three characters, the space and "%u", so the line has to end in
    // exactly these.
    ASSERT_TRUE(exec.endsWith(u" %u"_s)) << exec.toStdString();
    // Exec's first word remains in front and serves as the program name, so argv() is not needed
    // here. The split knows nothing of quotes; an Exec line with a quoted argument containing
    // spaces would need a real parser.
    const QStringList launched =
        exec.chopped(3).split(u' ', Qt::SkipEmptyParts) + QStringList{u"quorvel://open-today-folder?display-id=DP-2"_s};
    const auto parsed = CommandLine::parse(launched);
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    EXPECT_EQ(parsed->verb, ShellCommand::Verb::openToday);
    EXPECT_EQ(parsed->displayID, u"DP-2"_s);
}
