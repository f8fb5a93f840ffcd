#include "ui/OperationRecordListModel.h"

#include "ui/LibraryTexts.h"

namespace quorvel {

OperationRecordListModel::OperationRecordListModel(Paging paging, QObject* parent)
    : LibraryListModel(std::move(paging), parent)
{
}

int OperationRecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OperationRecordListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OperationRecord& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.fileName;
    case Qt::ToolTipRole:
        return LibraryTexts::cardHelp;
    case Qt::AccessibleTextRole:
        return LibraryTexts::accessibleName(row);
    case Qt::AccessibleDescriptionRole:
        return LibraryTexts::accessibleHint(row);
    default:
        return {};
    }
}

} // namespace quorvel
