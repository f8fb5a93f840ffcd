#pragma once

#include "extraction/ExtractedFolderTreeEntry.h"
#include "extraction/ExtractionFileStamp.h"

#include <QList>

namespace quorvel {

// Everything below a folder at one moment; entries sorted by path so parents precede children.
struct ExtractedFolderTree
{
    ExtractionFileStamp rootStamp;
    QList<ExtractedFolderTreeEntry> entries;

    friend bool operator==(const ExtractedFolderTree&, const ExtractedFolderTree&) = default;
};

} // namespace quorvel
