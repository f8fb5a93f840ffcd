#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

struct VerbName
{
    QLatin1StringView name;
    ShellCommand::Verb verb;
};

constexpr std::array verbNames{
    VerbName{QLatin1StringView("setup"), ShellCommand::Verb::setup},
    VerbName{QLatin1StringView("pause"), ShellCommand::Verb::pause},
    VerbName{QLatin1StringView("resume"), ShellCommand::Verb::resume},
    VerbName{QLatin1StringView("status"), ShellCommand::Verb::status},
    VerbName{QLatin1StringView("explain"), ShellCommand::Verb::explain},
    VerbName{QLatin1StringView("organize"), ShellCommand::Verb::organize},
};

std::unexpected<QString> usageError(const QString& message)
{
    return std::unexpected(message);
}

} // namespace

std::expected<ShellCommand, QString> CommandLine::parse(const QStringList& arguments)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption headless(QStringLiteral("headless"));
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption organizeExisting(QStringLiteral("organize-existing"));
    const QCommandLineOption launchAtLogin(QStringLiteral("launch-at-login"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption deep(QStringLiteral("deep"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption yes(QStringLiteral("yes"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions({help, version, headless, folder, organizeExisting, launchAtLogin, json, deep, dryRun, yes});
    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    ShellCommand command;
    if (parser.isSet(help)) {
        command.verb = ShellCommand::Verb::help;
        return command;
    }
    if (parser.isSet(version)) {
        command.verb = ShellCommand::Verb::version;
        return command;
    }

    const QStringList positional = parser.positionalArguments();
    // explain takes the item after the verb; no other verb takes an argument.
    const qsizetype allowed = !positional.isEmpty() && positional.constFirst() == QLatin1StringView("explain") ? 2 : 1;
    if (positional.size() > allowed)
        return usageError(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(allowed)));
    if (!positional.isEmpty()) {
        const QString& word = positional.constFirst();
        const auto named = std::find_if(verbNames.begin(), verbNames.end(),
                                        [&](const VerbName& candidate) { return candidate.name == word; });
        if (named == verbNames.end())
            return usageError(QStringLiteral("Unknown command '%1'.").arg(word));
        command.verb = named->verb;
    }

    // Every option belongs to one verb; anywhere else it is a mistake worth reporting, not ignoring.
    const auto onlyWith = [&](const QCommandLineOption& option, ShellCommand::Verb verb,
                              const QString& usage) -> std::expected<void, QString> {
        if (parser.isSet(option) && command.verb != verb)
            return usageError(QStringLiteral("--%1 is only accepted by %2.").arg(option.names().constLast(), usage));
        return {};
    };
    const QString setupUsage = QStringLiteral("'quorvel setup'");
    const QString organizeUsage = QStringLiteral("'quorvel organize'");
    for (const auto& check :
         {onlyWith(headless, ShellCommand::Verb::run, QStringLiteral("'quorvel' without a command")),
          onlyWith(folder, ShellCommand::Verb::setup, setupUsage),
          onlyWith(organizeExisting, ShellCommand::Verb::setup, setupUsage),
          onlyWith(launchAtLogin, ShellCommand::Verb::setup, setupUsage),
          onlyWith(json, ShellCommand::Verb::status, QStringLiteral("'quorvel status'")),
          onlyWith(deep, ShellCommand::Verb::organize, organizeUsage),
          onlyWith(dryRun, ShellCommand::Verb::organize, organizeUsage),
          onlyWith(yes, ShellCommand::Verb::organize, organizeUsage)}) {
        if (!check)
            return usageError(check.error());
    }

    command.headless = parser.isSet(headless);
    command.organizeExisting = parser.isSet(organizeExisting);
    command.launchAtLogin = parser.isSet(launchAtLogin);
    command.json = parser.isSet(json);
    command.deep = parser.isSet(deep);
    command.dryRun = parser.isSet(dryRun);
    command.yes = parser.isSet(yes);
    if (command.verb == ShellCommand::Verb::explain) {
        if (positional.size() < 2 || positional.at(1).isEmpty())
            return usageError(QStringLiteral("'quorvel explain' needs the path of an item."));
        command.path = positional.at(1);
    }
    if (parser.isSet(folder)) {
        const QStringList folders = parser.values(folder);
        if (folders.size() > 1)
            return usageError(QStringLiteral("--folder may be given only once."));
        if (folders.constFirst().isEmpty())
            return usageError(QStringLiteral("--folder needs a folder."));
        command.folder = folders.constFirst();
    }
    return command;
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Usage: quorvel [--headless]\n"
        "       quorvel setup [--folder DIR] [--organize-existing] [--launch-at-login]\n"
        "       quorvel pause | resume | status [--json]\n"
        "       quorvel organize [--deep] [--dry-run] [--yes]\n"
        "       quorvel explain PATH\n"
        "       quorvel --version | --help\n"
        "\n"
        "Quorvel files each finished download in your Downloads folder into a folder for the day it arrived.\n"
        "\n"
        "Commands:\n"
        "  (none)              run Quorvel for this user; only one instance runs at a time\n"
        "  --headless          run without any window, printing each status line with its time\n"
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
        "  -h, --help          show this help\n"
        "  --version           show the version\n"
        "\n"
        "setup, pause, resume, status, organize and explain talk to the running instance over its\n"
        "control socket in $XDG_RUNTIME_DIR/quorvel; setup, organize and explain run by themselves\n"
        "only when no instance runs.\n"
        "\n"
        "Exit codes:\n"
        "  0  success\n"
        "  1  failure (the reason is printed)\n"
        "  2  usage error\n"
        "  3  no running instance (pause, resume, status)\n");
}

QString CommandLine::versionText()
{
    return QStringLiteral("quorvel %1\n").arg(QStringLiteral(QUORVEL_VERSION));
}

} // namespace quorvel
