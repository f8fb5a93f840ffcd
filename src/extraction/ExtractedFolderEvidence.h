#pragma once

#include "extraction/ExtractedFolderTree.h"
#include "extraction/ExtractionFileStamp.h"

#include <QString>

namespace quorvel {

// Proof that a top-level folder is exactly the content of one archive, as it stood when proved.
// The move guard re-checks every part of it right before the folder is moved.
struct ExtractedFolderEvidence
{
    QString folderURL; // absolute path
    QString folderIdentity;
    QString archiveURL; // absolute path
    QString archiveIdentity;
    ExtractionFileStamp archiveStamp;
    ExtractedFolderTree tree;

    friend bool operator==(const ExtractedFolderEvidence&, const ExtractedFolderEvidence&) = default;
};

} // namespace quorvel
