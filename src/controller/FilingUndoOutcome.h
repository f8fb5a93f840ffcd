#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// What an undo (or its dry run) did: the summary shown in the status line and one line per item.
struct FilingUndoOutcome
{
    enum class Status {
        done,       // every item went back (or, in a dry run, would)
        partly,     // some went back, some were refused
        refused,    // nothing moved
        unavailable // nothing to take back, or not now (a migration, no folder, no records)
    };

    Status status = Status::unavailable;
    int restored = 0;
    int refusedItems = 0;
    QString message;
    QStringList lines;
};

} // namespace quorvel
