#pragma once

#include "records/DownloadFileFilter.h"
#include "records/HistoryExportFormat.h"
#include "records/HistoryFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

class QCommandLineOption;
class QCommandLineParser;

namespace quorvel {

// What `quorvel history`, `quorvel files` and `quorvel export` ask of the databases.
struct LibraryCommandRequest
{
    enum class Kind {
        none,
        history,
        files,
        exportHistory,
    };

    static constexpr int defaultLimit = 50;

    Kind kind = Kind::none;
    HistoryFilter historyFilter;
    DownloadFileFilter fileFilter{QString(), std::nullopt, DownloadFilePresenceFilter::current,
                                  DownloadFileModificationSortOrder::newestFirst};
    int limit = defaultLimit;
    HistoryExportFormat exportFormat = HistoryExportFormat::csv;
    QString exportPath; // as given

    // The options these commands add to the command line.
    [[nodiscard]] static QList<QCommandLineOption> options();
    // `words` are the arguments after the verb. The error is a one-line usage message.
    [[nodiscard]] static std::expected<LibraryCommandRequest, QString>
    parse(Kind kind, const QCommandLineParser& parser, const QStringList& words);
    // A usage message when one of these options is given to another command.
    [[nodiscard]] static std::expected<void, QString> rejectOptions(const QCommandLineParser& parser);

    friend bool operator==(const LibraryCommandRequest&, const LibraryCommandRequest&) = default;
};

} // namespace quorvel
