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

} // namespace quorvel
