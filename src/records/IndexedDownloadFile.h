#pragma once

#include "records/HistoryClassification.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// One row of the Downloads index: a file seen somewhere in the tree, where it is now (or was last),
// and whether it is still there. Dates are UTC with millisecond precision.
struct IndexedDownloadFile
{
    QUuid id;
    QString fileSystemIdentity;
    QString relativePath;
    QString fileName;
    std::optional<quint64> size;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    HistoryFileCategory fileCategory = HistoryFileCategory::unknown;
    bool isPackage = false;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    bool isPresent = true;
    std::optional<QDateTime> unavailableSince;

    friend bool operator==(const IndexedDownloadFile&, const IndexedDownloadFile&) = default;
};

} // namespace quorvel

// Every member is relocatable, so lists of 100,000 entries grow by moving bytes.
Q_DECLARE_TYPEINFO(quorvel::IndexedDownloadFile, Q_RELOCATABLE_TYPE);
