#pragma once

#include "records/OperationRecord.h"
#include "ui/LibraryListModel.h"

namespace quorvel {

// The cards of the history query's records: each row's name, help text and what accessibility reads.
class OperationRecordListModel : public LibraryListModel
{
    Q_OBJECT

public:
    explicit OperationRecordListModel(Paging paging, QObject* parent = nullptr);

    // The rows the controller publishes now.
    void setRows(const QList<OperationRecord>& rows) { adoptRows(m_rows, rows); }
    [[nodiscard]] const OperationRecord& record(int row) const { return m_rows.at(row); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<OperationRecord> m_rows;
};

} // namespace quorvel
