/*
 * Turns the program's word list into a ShellCommand, or into one line of text that says why it
 * can't. Qt's parser splits options from positional words; the first word, or an action URL in its
 * place, picks the verb, and the verb then decides which further words and options may stand.
 * These checks run before the fields are filled, so a returned command carries no option foreign
 * to its verb. Helpers in the unnamed namespace map words to verbs and read the settings words.
 * The help text is kept by hand beside the parser and has to follow it.
 */
#include "app/CommandLine.h"

#include "services/QuorvelExternalAction.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QUuid>

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

// One row of the table that maps the word typed on the command line to its verb. QLatin1StringView
// can be built at compile time, which lets the table be constexpr.
struct VerbName
{
    QLatin1StringView name;
    ShellCommand::Verb verb;
};

// The array's size is deduced, so a new verb needs only a row here to be recognised. The run, help
// and version verbs have no row because no word selects them: 'quorvel help' ends as an unknown
// command, while '--help' works. The typed word may differ from the enumerator, as 'export' does
// from exportHistory.
constexpr std::array verbNames{
    VerbName{QLatin1StringView("setup"), ShellCommand::Verb::setup},
    VerbName{QLatin1StringView("pause"), ShellCommand::Verb::pause},
    VerbName{QLatin1StringView("resume"), ShellCommand::Verb::resume},
    VerbName{QLatin1StringView("status"), ShellCommand::Verb::status},
    VerbName{QLatin1StringView("explain"), ShellCommand::Verb::explain},
    VerbName{QLatin1StringView("organize"), ShellCommand::Verb::organize},
    VerbName{QLatin1StringView("undo"), ShellCommand::Verb::undo},
    VerbName{QLatin1StringView("open-today"), ShellCommand::Verb::openToday},
    VerbName{QLatin1StringView("history"), ShellCommand::Verb::history},
    VerbName{QLatin1StringView("files"), ShellCommand::Verb::files},
    VerbName{QLatin1StringView("export"), ShellCommand::Verb::exportHistory},
    VerbName{QLatin1StringView("settings"), ShellCommand::Verb::settings},
};

// The verbs answered from the databases; they take words after the verb.
std::optional<LibraryCommandRequest::Kind> libraryKind(ShellCommand::Verb verb)
{
    // parse() uses the result twice: its presence lifts the limit on positional words, and its
    // value tells LibraryCommandRequest which kind to read. A new database verb must be added
    // here, or it is held to a single word.
    switch (verb) {
    case ShellCommand::Verb::history:
        return LibraryCommandRequest::Kind::history;
    case ShellCommand::Verb::files:
        return LibraryCommandRequest::Kind::files;
    case ShellCommand::Verb::exportHistory:
        return LibraryCommandRequest::Kind::exportHistory;
    default:
        return std::nullopt;
    }
}

// "quorvel:…" in any case: a URL of our scheme, as the desktop hands it over.
bool looksLikeActionUrl(const QString& word)
{
    // Only the prefix is tested. A malformed URL therefore still takes the URL branch in parse()
    // and is reported as a bad action URL, not as an unknown command.
    return word.startsWith(QuorvelExternalAction::scheme + u':', Qt::CaseInsensitive);
}

// The bare std::unexpected converts to any std::expected with a QString error, so the same helper
// serves functions returning void and those returning a ShellCommand.
std::unexpected<QString> usageError(const QString& message)
{
    return std::unexpected(message);
}

// "settings [KEY [on|off]]": the words after the verb.
std::expected<void, QString> parseSettingWords(const QStringList& words, ShellCommand& command)
{
    // No words leaves both fields unset, which stands for listing every switch. One word sets only
    // the setting, and two set the value as well, so 'settings notifications on' fills both.
    if (words.isEmpty())
        return {};
    const auto setting = settingSwitch(words.at(0));
    if (!setting)
        return usageError(
            CommandLine::tr("Unknown setting '%1'; the settings are %2.").arg(words.at(0), settingSwitchNames()));
    command.setting = setting;
    if (words.size() < 2)
        return {};
    // parse() has already refused a third word, so nothing after index 1 needs a look here.
    const auto value = settingSwitchValue(words.at(1));
    if (!value)
        return usageError(CommandLine::tr("A setting is 'on' or 'off', not '%1'.").arg(words.at(1)));
    command.settingValue = value;
    return {};
}

} // namespace

std::expected<ShellCommand, QString> CommandLine::parse(const QStringList& arguments)
{
    // The options carry no descriptions because helpText() is written by hand. A value name such
    // as DIR makes an option take a value; those without one are plain flags.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption headless(QStringLiteral("headless"));
    const QCommandLineOption windowed(QStringLiteral("windowed"));
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption organizeExisting(QStringLiteral("organize-existing"));
    const QCommandLineOption launchAtLogin(QStringLiteral("launch-at-login"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption deep(QStringLiteral("deep"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption display(QStringLiteral("display"), QString(), QStringLiteral("ID"));
    const QCommandLineOption last(QStringLiteral("last"));
    const QCommandLineOption batch(QStringLiteral("batch"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options are recognised after the verb too, which 'quorvel status --json' depends on. A word
    // after a lone '--' is taken as positional even when it begins with a dash, so 'explain --
    // -a.pdf' can name such an item.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions({help, version, headless, windowed, folder, organizeExisting, launchAtLogin, json, deep, dryRun,
                       yes, display, last, batch});
    // The library's options join the same parser, so they are known whatever the verb is. That is
    // why the other verbs have to turn them down further below.
    parser.addOptions(LibraryCommandRequest::options());
    // parse() reports an unknown option or a missing value through its result; process() would
    // print the message and end the program itself. The first argument is skipped as the program
    // name.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    ShellCommand command;
    // Help and version return before the verb is looked at, so 'quorvel nonsense --help' still
    // gives the help. Help wins when both are given. An option the parser doesn't know has already
    // failed above.
    if (parser.isSet(help)) {
        command.verb = ShellCommand::Verb::help;
        return command;
    }
    if (parser.isSet(version)) {
        command.verb = ShellCommand::Verb::version;
        return command;
    }

    // With no positional word neither branch below runs, and the verb stays the one a new
    // ShellCommand starts with.
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty() && looksLikeActionUrl(positional.constFirst())) {
        if (positional.size() > 1)
            return usageError(tr("Unexpected argument '%1'.").arg(positional.at(1)));
        const auto action = QuorvelExternalAction::fromText(positional.constFirst());
        if (!action)
            return usageError(tr("'%1' is not a Quorvel action URL.").arg(positional.constFirst()));
        // A URL becomes an ordinary open-today command, so the code that carries it out needs no
        // case of its own. The display comes from the URL, and refusing --display here keeps the
        // later --display step from replacing it.
        command.verb = ShellCommand::Verb::openToday;
        command.displayID = action->targetDisplayID();
        if (parser.isSet(display))
            return usageError(tr("--display is not accepted with a URL; use its display-id."));
    } else if (!positional.isEmpty()) {
        const QString& word = positional.constFirst();
        // The comparison is exact, so 'Status' is unknown, although the scheme of a URL may be in
        // any case.
        const auto named = std::find_if(verbNames.begin(), verbNames.end(),
                                        [&](const VerbName& candidate) { return candidate.name == word; });
        if (named == verbNames.end())
            return usageError(tr("Unknown command '%1'.").arg(word));
        command.verb = named->verb;
    }
    // explain takes the item after the verb, settings a switch and its value, and the library verbs
    // their words; no other verb takes one.
    const auto library = libraryKind(command.verb);
    // The limit counts the verb itself: 2 is the verb and one word, 3 the verb and two. For
    // 'settings a b c' there are four words against a limit of 3, and the message names index 3,
    // the first one too many.
    const qsizetype allowed = command.verb == ShellCommand::Verb::explain || command.verb == ShellCommand::Verb::undo
                                  ? 2
                              : command.verb == ShellCommand::Verb::settings ? 3
                                                                             : 1;
    // Library verbs skip this test because their words are judged by LibraryCommandRequest::parse.
    // The index is valid since the size is greater than the limit.
    if (!library && positional.size() > allowed)
        return usageError(tr("Unexpected argument '%1'.").arg(positional.at(allowed)));

    // Every option belongs to one verb; anywhere else it is a mistake worth reporting, not ignoring.
    const auto onlyWith = [&](const QCommandLineOption& option, ShellCommand::Verb verb,
                              const QString& usage) -> std::expected<void, QString> {
        // An option that isn't set passes with any verb, so only options really given can fail.
        // The usage text is meant for the message alone and plays no part in the test.
        if (parser.isSet(option) && command.verb != verb)
            return usageError(tr("--%1 is only accepted by %2.").arg(option.names().constLast(), usage));
        return {};
    };
    const QString setupUsage = QStringLiteral("'quorvel setup'");
    const QString organizeUsage = QStringLiteral("'quorvel organize'");
    // The braced list runs all the checks before the loop begins, and the loop reports the first
    // failure in list order, not in the order typed: 'quorvel pause --yes --headless' complains
    // about --headless. An option added to the parser above needs an entry here too, or other
    // verbs accept it in silence. Where several verbs share an option, the expected verb is set to
    // the current one so that the check passes.
    for (const auto& check :
         {onlyWith(headless, ShellCommand::Verb::run, tr("'quorvel' without a command")),
          onlyWith(windowed, ShellCommand::Verb::run, tr("'quorvel' without a command")),
          onlyWith(folder, ShellCommand::Verb::setup, setupUsage),
          onlyWith(organizeExisting, ShellCommand::Verb::setup, setupUsage),
          onlyWith(launchAtLogin, ShellCommand::Verb::setup, setupUsage),
          // history, files and settings take --json as well.
          onlyWith(json,
                   library || command.verb == ShellCommand::Verb::settings ? command.verb : ShellCommand::Verb::status,
                   QStringLiteral("'quorvel status'")),
          onlyWith(deep, ShellCommand::Verb::organize, organizeUsage),
          onlyWith(dryRun, command.verb == ShellCommand::Verb::undo ? command.verb : ShellCommand::Verb::organize,
                   QStringLiteral("'quorvel organize' and 'quorvel undo'")),
          onlyWith(last, ShellCommand::Verb::undo, QStringLiteral("'quorvel undo'")),
          onlyWith(batch, ShellCommand::Verb::undo, QStringLiteral("'quorvel undo'")),
          onlyWith(yes, ShellCommand::Verb::organize, organizeUsage),
          onlyWith(display, ShellCommand::Verb::openToday, QStringLiteral("'quorvel open-today'"))}) {
        if (!check)
            return usageError(check.error());
    }

    // Export counts as a library verb, so the list above lets --json through for it. The format of
    // an export is given as a word instead, and the option is refused here.
    if (parser.isSet(json) && command.verb == ShellCommand::Verb::exportHistory)
        return usageError(tr("--json is not accepted by 'quorvel export'."));
    if (library) {
        // The verb is cut off and the parser handed over, since the request is read from both
        // words and options. Its error text is passed on unchanged.
        auto request = LibraryCommandRequest::parse(*library, parser, positional.mid(1));
        if (!request)
            return usageError(request.error());
        command.library = std::move(*request);
    } else if (auto rejected = LibraryCommandRequest::rejectOptions(parser); !rejected) {
        return usageError(rejected.error());
    }

    // The flags are copied without looking at the verb again, because the checks above have left
    // each one false where it doesn't belong. Moving this block before them would break that only
    // for commands that fail anyway, but the checks must stay.
    command.headless = parser.isSet(headless);
    command.windowed = parser.isSet(windowed);
    // Both options belong to the same verb, so the check by verb can't catch the pair.
    if (command.headless && command.windowed)
        return usageError(tr("--headless and --windowed exclude each other."));
    command.organizeExisting = parser.isSet(organizeExisting);
    command.launchAtLogin = parser.isSet(launchAtLogin);
    command.json = parser.isSet(json);
    command.deep = parser.isSet(deep);
    command.dryRun = parser.isSet(dryRun);
    command.yes = parser.isSet(yes);
    if (command.verb == ShellCommand::Verb::explain) {
        // The size is tested first because at(1) needs a second word. An empty word, as from
        // 'explain ""', counts as missing.
        if (positional.size() < 2 || positional.at(1).isEmpty())
            return usageError(tr("'quorvel explain' needs the path of an item."));
        command.path = positional.at(1);
    }
    if (command.verb == ShellCommand::Verb::undo) {
        const bool named = positional.size() > 1;
        // Each way of choosing adds one, so '--last --batch' gives 2 and is refused, while a bare
        // 'undo' gives 0 and passes. --last leaves no mark in the command: with neither recordID
        // nor undoBatch set, the result is the same as for a bare 'undo'.
        if (int(parser.isSet(last)) + int(parser.isSet(batch)) + int(named) > 1)
            return usageError(tr("'quorvel undo' takes one of --last, --batch or a record ID."));
        if (named) {
            // fromString() gives a null UUID for text it can't read, so the all-zero ID is refused
            // as well. It also takes the form in braces, which is 38 characters long; the length
            // of 36, from 32 digits and 4 hyphens, admits only the plain form. The ID is kept as
            // typed.
            if (!QUuid::fromString(positional.at(1)).isNull() && positional.at(1).size() == 36)
                command.recordID = positional.at(1);
            else
                return usageError(tr("'%1' is not a record ID (see 'quorvel history --json').").arg(positional.at(1)));
        }
        command.undoBatch = parser.isSet(batch);
    }
    if (command.verb == ShellCommand::Verb::settings) {
        // The verb is dropped so that the helper sees the switch at index 0 and its value at index
        // 1.
        if (auto parsed = parseSettingWords(positional.mid(1), command); !parsed)
            return usageError(parsed.error());
    }
    if (parser.isSet(folder)) {
        // values() returns every occurrence, where value() would quietly take the last one. Since
        // the option is set the list isn't empty, and constFirst() is valid. Only emptiness is
        // tested here, not whether the folder exists.
        const QStringList folders = parser.values(folder);
        if (folders.size() > 1)
            return usageError(tr("--folder may be given only once."));
        if (folders.constFirst().isEmpty())
            return usageError(tr("--folder needs a folder."));
        command.folder = folders.constFirst();
    }
    // Only open-today given as a word reaches this with --display set, so displayID isn't yet
    // filled from a URL.
    if (parser.isSet(display)) {
        const QStringList displays = parser.values(display);
        if (displays.size() > 1)
            return usageError(tr("--display may be given only once."));
        if (!QuorvelExternalAction::isValidDisplayID(displays.constFirst()))
            return usageError(tr("--display needs an identifier of letters, digits, '-' and '_'."));
        command.displayID = displays.constFirst();
    }
    return command;
}

QString CommandLine::helpText()
{
    // Nothing here is generated from the option list or the verb table, so a new verb, option or
    // setting needs its line added by hand. The whole text is one translatable string: changing
    // any part of it makes existing translations of it stop matching.
    return tr("Usage: quorvel [--headless | --windowed]\n"
              "       quorvel setup [--folder DIR] [--organize-existing] [--launch-at-login]\n"
              "       quorvel pause | resume | status [--json]\n"
              "       quorvel organize [--deep] [--dry-run] [--yes]\n"
              "       quorvel explain PATH\n"
              "       quorvel undo [--last | --batch | ID] [--dry-run]\n"
              "       quorvel open-today [--display ID] | quorvel quorvel://open-today-folder[?display-id=ID]\n"
              "       quorvel history [TEXT] [--outcome all|succeeded|failed] [--category C] [--limit N] [--json]\n"
              "       quorvel files [TEXT] [--presence current|unavailable|all] [--category C] [--oldest-first]\n"
              "                     [--limit N] [--json]\n"
              "       quorvel export csv|json FILE [--outcome O] [--category C]\n"
              "       quorvel settings [KEY [on|off]] [--json]\n"
              "       quorvel --version | --help\n"
              "\n"
              "Quorvel files each finished download in your Downloads folder into a folder for the day it arrived.\n"
              "\n"
              "Commands:\n"
              "  (none)              run Quorvel for this user with its tray icon (headless without a\n"
              "                      display); only one instance runs at a time\n"
              "  --headless          run without any window, printing each status line with its time\n"
              "  --windowed          show the panel in an ordinary window instead of at the tray icon\n"
              "  setup               authorise your Downloads folder and start organising it\n"
              "    --folder DIR        the folder to authorise (default: your XDG download folder);\n"
              "                        it must be that folder, not your home folder\n"
              "    --organize-existing also organise the files that are already there\n"
              "    --launch-at-login   start Quorvel when you log in\n"
              "  pause               pause automatic organisation (nothing changes when already paused)\n"
              "  resume              resume automatic organisation (nothing changes when already running)\n"
              "  status              show the running instance's state\n"
              "    --json              as one JSON object\n"
              "  organize            organise the files already in your Downloads folder, each under the day\n"
              "                      of its own date, once it is final\n"
              "    --deep              also the files directly inside its ordinary folders (asks first on a\n"
              "                        terminal)\n"
              "    --dry-run           print every move it would make now and change nothing\n"
              "    --yes               do not ask before a deep run\n"
              "  explain PATH        say what Quorvel does with an item of your Downloads folder, and why\n"
              "  undo                put a filed item back where it was, under its old name (or a free\n"
              "                      name like 'a (1).pdf' when that is taken); refused when the item changed,\n"
              "                      is gone or was moved on by a migration\n"
              "    --last              the latest filing not taken back yet (the default)\n"
              "    --batch             every filing of the latest batch\n"
              "    ID                  the filing whose record has this ID (see 'history --json')\n"
              "    --dry-run           say what would go back where, and change nothing\n"
              "  open-today          open today's folder in the file manager, creating it when needed\n"
              "    --display ID        on that display, where the desktop allows placing the window;\n"
              "                        elsewhere it is opened the ordinary way\n"
              "  quorvel://…         the same, as a URL (what the desktop passes when such a URL is opened)\n"
              "  history [TEXT]      list the newest filing records (50 unless --limit N), optionally only\n"
              "                      those whose names or paths contain TEXT\n"
              "  files [TEXT]        list the files of the Downloads index in the same way\n"
              "  export csv|json FILE  write the filing records to FILE\n"
              "                      history, files and export read the databases directly, whether or\n"
              "                      not an instance runs, and never change them (after a crash left a\n"
              "                      -wal file beside a database, SQLite may add its -shm file to read it)\n"
              "  settings            list the switches as 'KEY: on|off' lines (--json: one object)\n"
              "    KEY                 only that switch: notifications, delayed-organization,\n"
              "                        organize-extracted-folders or launch-at-login\n"
              "    KEY on|off          switch it, in the running instance (which reports it on its status\n"
              "                        line) or, when none runs, in the preferences for the next start\n"
              "  -h, --help          show this help\n"
              "  --version           show the version\n"
              "\n"
              "setup, pause, resume, status, organize, explain, undo and open-today talk to the running instance\n"
              "over its control socket in $XDG_RUNTIME_DIR/quorvel; setup, organize and explain run by\n"
              "themselves when no instance runs, and open-today then becomes the running instance.\n"
              "The instance lock lies beside the databases, in $XDG_DATA_HOME/com.tessmark.Quorvel.\n"
              "\n"
              "Text output shows the control characters and bidirectional marks of names escaped, as \\n,\n"
              "\\r, \\t, \\xHH (other C0 controls, DEL) or \\uHHHH (C1 controls, U+200E, U+200F, U+202A-U+202E,\n"
              "U+2066-U+2069, U+061C), and a backslash as \\\\; --json output carries names unchanged.\n"
              "\n"
              "Exit codes:\n"
              "  0  success\n"
              "  1  failure (the reason is printed)\n"
              "  2  usage error\n"
              "  3  no running instance (pause, resume, status, undo)\n");
}

QString CommandLine::versionText()
{
    // QStringLiteral works at compile time, so QUORVEL_VERSION must be defined as a quoted string.
    // The text ends with its own line break, as the help text does.
    return QStringLiteral("quorvel %1\n").arg(QStringLiteral(QUORVEL_VERSION));
}

} // namespace quorvel
