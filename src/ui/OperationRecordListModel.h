#pragma once

#include "records/OperationRecord.h"
#include "ui/PublishedRowsModel.h"

namespace quorvel {

// The cards of the history query's records.
class OperationRecordListModel : public PublishedRowsModel<OperationRecord>
{
    Q_OBJECT

public:
    using PublishedRowsModel::PublishedRowsModel;

    [[nodiscard]] const OperationRecord& record(int row) const { return rowAt(row); }
};

} // namespace quorvel
