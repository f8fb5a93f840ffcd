#pragma once

#include "records/OperationRecord.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// What taking a successful filing back needs beside its history record: the moved item's identity
// (checked again right before the move back) and the batch the filing belonged to.
struct FilingUndoEntry
{
    QUuid recordId;
    QString itemIdentity;
    QUuid batchId;
    bool isFolder = false;

    friend bool operator==(const FilingUndoEntry&, const FilingUndoEntry&) = default;
};

// An entry with the filing's record and, once taken back, the id of the record of that undo.
struct UndoableFiling
{
    FilingUndoEntry entry;
    OperationRecord record;
    std::optional<QUuid> undoneBy;

    friend bool operator==(const UndoableFiling&, const UndoableFiling&) = default;
};

} // namespace quorvel
