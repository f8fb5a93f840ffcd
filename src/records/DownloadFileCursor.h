#pragma once

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace quorvel {

// Position after the last row of a page: its modification date (absent for undated files) and id.
struct DownloadFileCursor
{
    std::optional<QDateTime> modificationDate;
    QUuid id;

    friend bool operator==(const DownloadFileCursor&, const DownloadFileCursor&) = default;
};

} // namespace quorvel
