#pragma once

#include "records/HistoryClassification.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace quorvel {

// A move about to be made, written down before it is made: if the process dies between a batch's
// moves and the commit of their records, the next run finds the moved items by their identity in
// the folder they were headed for and records them then. `id` is the id the item's record will carry.
struct FilingIntent
{
    QUuid id;
    QString fileName;
    QString sourcePath;
    QString sourceIdentity;
    QString targetFolderPath;
    HistoryFileCategory fileCategory = HistoryFileCategory::unknown;
    HistoryOperationTrigger trigger = HistoryOperationTrigger::automaticDownload;

    friend bool operator==(const FilingIntent&, const FilingIntent&) = default;
};

} // namespace quorvel
