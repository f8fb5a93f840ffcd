#pragma once

#include "records/HistoryClassification.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// One file (or package) of a whole-tree scan of the Downloads folder. Dates are UTC with
// millisecond precision, which survives the round trip through the index's REAL columns. The
// scanner gives the three texts one shared allocation (SnapshotTexts); they behave as any QString.
struct DownloadFileSnapshot
{
    QString fileSystemIdentity;
    QString relativePath; // below the scanned root, components joined with "/"
    QString fileName;
    std::optional<quint64> size;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    HistoryFileCategory fileCategory = HistoryFileCategory::unknown;
    bool isPackage = false;

    friend bool operator==(const DownloadFileSnapshot&, const DownloadFileSnapshot&) = default;
};

} // namespace quorvel

// Every member is relocatable, so lists of 100,000 entries grow by moving bytes.
Q_DECLARE_TYPEINFO(quorvel::DownloadFileSnapshot, Q_RELOCATABLE_TYPE);
