#pragma once

#include "records/DownloadFileCursor.h"
#include "records/IndexedDownloadFile.h"

#include <QList>

#include <optional>

namespace quorvel {

// One keyset page of the index; `totalCount` counts every row matching the filter, not only this page.
struct DownloadFilePage
{
    QList<IndexedDownloadFile> records;
    std::optional<DownloadFileCursor> nextCursor;
    qint64 totalCount = 0;

    friend bool operator==(const DownloadFilePage&, const DownloadFilePage&) = default;
};

} // namespace quorvel
