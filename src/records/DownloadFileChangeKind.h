#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// What a reconciliation journalled about one file.
enum class DownloadFileChangeKind {
    discovered,
    renamed,
    moved,
    modified,
    unavailable,
};

[[nodiscard]] QString rawValue(DownloadFileChangeKind kind);
[[nodiscard]] std::optional<DownloadFileChangeKind> downloadFileChangeKind(QStringView rawValue);

} // namespace quorvel
