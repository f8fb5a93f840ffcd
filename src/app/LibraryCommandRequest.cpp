/*
 * Turns the options and remaining words of the history, files and export commands into one
 * request, or into a usage message for the user. The parser must have been given options() and
 * have parsed the command line before parse() or rejectOptions() reads it. parse() first refuses
 * options that do not suit the command, then reads the words, then the option values, and stops at
 * the first mistake. rejectOptions() serves the commands that take none of these options.
 */
#include "app/LibraryCommandRequest.h"

#include "records/HistoryOutcomeFilter.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace quorvel {

namespace {

const QString limitName = QStringLiteral("limit");
const QString outcomeName = QStringLiteral("outcome");
const QString categoryName = QStringLiteral("category");
const QString presenceName = QStringLiteral("presence");
const QString oldestFirstName = QStringLiteral("oldest-first");

// The bare std::unexpected converts to each of the result types used here, so the same helper
// serves functions returning nothing, an optional string or a whole request.
std::unexpected<QString> usage(const QString& message)
{
    return std::unexpected(message);
}

// The single value of an option, or a usage message when it is given more than once.
std::expected<std::optional<QString>, QString> singleValue(const QCommandLineParser& parser, const QString& name)
{
    // The result has two layers: the outer one fails on a repeated option, the inner one is empty
    // when the option is absent. No --limit gives an empty optional, "--limit 5" gives "5", and
    // giving it twice gives the message.
    if (!parser.isSet(name))
        return std::nullopt;
    const QStringList values = parser.values(name);
    if (values.size() > 1)
        return usage(QCoreApplication::translate("LibraryCommandRequest", "--%1 may be given only once.").arg(name));
    return values.constFirst();
}

} // namespace

QList<QCommandLineOption> LibraryCommandRequest::options()
{
    // A value name makes an option expect a value. The last one has none and is a plain flag, so
    // parse() only asks whether it is set.
    return {QCommandLineOption(limitName, QString(), QStringLiteral("N")),
            QCommandLineOption(outcomeName, QString(), QStringLiteral("OUTCOME")),
            QCommandLineOption(categoryName, QString(), QStringLiteral("CATEGORY")),
            QCommandLineOption(presenceName, QString(), QStringLiteral("PRESENCE")),
            QCommandLineOption(oldestFirstName)};
}

std::expected<void, QString> LibraryCommandRequest::rejectOptions(const QCommandLineParser& parser)
{
    // Reports the first option found in this order. An option added to options() must be added
    // here too, or other commands would accept it silently.
    for (const QString& name : {limitName, outcomeName, categoryName, presenceName, oldestFirstName}) {
        if (parser.isSet(name))
            return usage(QCoreApplication::translate("LibraryCommandRequest",
                                                     "--%1 is only accepted by 'quorvel history', 'quorvel files' or "
                                                     "'quorvel export'.")
                             .arg(name));
    }
    return {};
}

std::expected<LibraryCommandRequest, QString> LibraryCommandRequest::parse(Kind kind, const QCommandLineParser& parser,
                                                                           const QStringList& words)
{
    LibraryCommandRequest request;
    request.kind = kind;
    const bool listsFiles = kind == Kind::files;
    const auto onlyFor = [&](const QString& name, bool accepted) -> std::expected<void, QString> {
        if (parser.isSet(name) && !accepted)
            return usage(QCoreApplication::translate("LibraryCommandRequest", "--%1 is not accepted by this command.")
                             .arg(name));
        return {};
    };
    // The four checks run while the list is built, and the first failure in it is reported.
    // Category is absent because no kind refuses it. For example, --outcome with the files command
    // fails at the second entry.
    for (const auto& check : {onlyFor(limitName, kind != Kind::exportHistory), onlyFor(outcomeName, !listsFiles),
                              onlyFor(presenceName, listsFiles), onlyFor(oldestFirstName, listsFiles)}) {
        if (!check)
            return usage(check.error());
    }

    if (kind == Kind::exportHistory) {
        if (words.size() != 2)
            return usage(QCoreApplication::translate("LibraryCommandRequest",
                                                     "'quorvel export' needs a format (csv or json) and a file."));
        // The comparison is case-sensitive, so "CSV" is refused as unknown.
        if (words.at(0) == u"csv")
            request.exportFormat = HistoryExportFormat::csv;
        else if (words.at(0) == u"json")
            request.exportFormat = HistoryExportFormat::json;
        else
            return usage(
                QCoreApplication::translate("LibraryCommandRequest", "Unknown export format '%1': use csv or json.")
                    .arg(words.at(0)));
        if (words.at(1).isEmpty())
            return usage(QCoreApplication::translate("LibraryCommandRequest", "'quorvel export' needs a file."));
        request.exportPath = words.at(1);
    } else {
        if (words.size() > 1)
            return usage(QCoreApplication::translate("LibraryCommandRequest",
                                                     "Unexpected argument '%1': quote a search text with spaces.")
                             .arg(words.at(1)));
        // value(0) gives an empty string when there is no word, where at(0) would be out of range.
        // The text goes into both filters, whichever kind is being parsed.
        const QString searchText = words.value(0);
        request.historyFilter.searchText = searchText;
        request.fileFilter.searchText = searchText;
    }

    // Options that do not suit the kind were refused above, so from here on values are stored
    // without looking at the kind again.
    const auto limit = singleValue(parser, limitName);
    if (!limit)
        return usage(limit.error());
    if (*limit) {
        bool isNumber = false;
        // toInt() clears the flag for text that is no number and for one too large for an int, so
        // "abc" and "99999999999" are refused like 0 and -3. Without the option the request keeps
        // its default limit.
        request.limit = (*limit)->toInt(&isNumber);
        if (!isNumber || request.limit < 1)
            return usage(
                QCoreApplication::translate("LibraryCommandRequest", "--limit needs a positive whole number."));
    }
    const auto outcome = singleValue(parser, outcomeName);
    if (!outcome)
        return usage(outcome.error());
    if (*outcome) {
        // The first star opens the checked result, the second the optional inside it; both are
        // known to hold something here.
        const auto parsed = historyOutcomeFilter(**outcome);
        if (!parsed)
            return usage(QCoreApplication::translate("LibraryCommandRequest",
                                                     "Unknown outcome '%1': use all, succeeded or failed.")
                             .arg(**outcome));
        request.historyFilter.outcome = *parsed;
    }
    const auto category = singleValue(parser, categoryName);
    if (!category)
        return usage(category.error());
    if (*category) {
        const auto parsed = historyFileCategory(**category);
        if (!parsed)
            return usage(
                QCoreApplication::translate("LibraryCommandRequest", "Unknown category '%1'.").arg(**category));
        // Both filters have a category, so history, export and files all honour the option.
        request.historyFilter.category = *parsed;
        request.fileFilter.category = *parsed;
    }
    const auto presence = singleValue(parser, presenceName);
    if (!presence)
        return usage(presence.error());
    if (*presence) {
        const auto parsed = downloadFilePresenceFilter(**presence);
        if (!parsed)
            return usage(QCoreApplication::translate("LibraryCommandRequest",
                                                     "Unknown presence '%1': use current, unavailable or all.")
                             .arg(**presence));
        request.fileFilter.presence = *parsed;
    }
    // Without the flag the filter keeps its default order.
    if (parser.isSet(oldestFirstName))
        request.fileFilter.modificationSortOrder = DownloadFileModificationSortOrder::oldestFirst;
    return request;
}

} // namespace quorvel
