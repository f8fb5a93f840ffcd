#pragma once

#include "extraction/ExtractionFileStamp.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// One file or folder inside an extracted folder, by its normalised path relative to the folder.
struct ExtractedFolderTreeEntry
{
    QString path;
    bool isDirectory = false;
    quint64 size = 0; // 0 for directories
    ExtractionFileStamp stamp;
    // The entry's own name exactly as the directory stores it (`path` is normalised to NFC), so the
    // move guard reopens the very same entry.
    QByteArray fileSystemName;

    friend bool operator==(const ExtractedFolderTreeEntry&, const ExtractedFolderTreeEntry&) = default;
};

} // namespace quorvel
