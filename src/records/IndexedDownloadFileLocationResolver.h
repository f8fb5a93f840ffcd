#pragma once

#include "records/IndexedDownloadFile.h"

#include <QString>

#include <optional>

namespace quorvel {

// Turns an index row into a location inside the authorised Downloads folder (`root`), and, for
// hand-off, only when the item there demonstrably is the recorded file. Stateless.
class IndexedDownloadFileLocationResolver
{
public:
    // Root + the row's relative path, provided the path is valid, no file or link stands in place of
    // one of its folders, and the result lies inside the root. The item itself need not exist.
    [[nodiscard]] static std::optional<QString> recordedItemPath(const IndexedDownloadFile& file, const QString& root);

    // The recorded path when the row is present and the item there carries the row's identity (a
    // legacy identity on either side matches by inode).
    [[nodiscard]] static std::optional<QString> existingItemPath(const IndexedDownloadFile& file, const QString& root);
};

} // namespace quorvel
