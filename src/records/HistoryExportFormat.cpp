/*
 * Maps each export format to its file extension and MIME type; the empty string after each switch
 * is reached only by a value that is not an enumerator.
 */
#include "records/HistoryExportFormat.h"

namespace quorvel {

QString fileExtension(HistoryExportFormat format)
{
    switch (format) {
    case HistoryExportFormat::csv:
        return QStringLiteral("csv");
    case HistoryExportFormat::json:
        return QStringLiteral("json");
    }
    return {};
}

QString mimeType(HistoryExportFormat format)
{
    switch (format) {
    case HistoryExportFormat::csv:
        return QStringLiteral("text/csv");
    case HistoryExportFormat::json:
        return QStringLiteral("application/json");
    }
    return {};
}

} // namespace quorvel
