#pragma once

#include <QString>

namespace quorvel {

// The file formats the history can be saved in.
enum class HistoryExportFormat {
    csv,
    json,
};

// "csv" or "json", without the dot.
[[nodiscard]] QString fileExtension(HistoryExportFormat format);
// "text/csv" or "application/json": what a save dialog offers for the format.
[[nodiscard]] QString mimeType(HistoryExportFormat format);

} // namespace quorvel
