#pragma once

#include "records/OperationRecord.h"
#include "ui/LibraryListModel.h"

namespace quorvel {

// The cards of the history query's records: each row's name, help text and what accessibility reads.
class OperationRecordListModel : public LibraryListModel
{
    Q_OBJECT

public:
    // `rows` is the list the controller publishes; it must outlive the model.
    OperationRecordListModel(const QList<OperationRecord>& rows, Paging paging, QObject* parent = nullptr);

    [[nodiscard]] const OperationRecord& record(int row) const { return m_rows.at(row); }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    [[nodiscard]] qsizetype publishedCount() const override { return m_rows.size(); }
    [[nodiscard]] QUuid publishedId(qsizetype row) const override { return m_rows.at(row).id; }

    const QList<OperationRecord>& m_rows;
};

} // namespace quorvel
