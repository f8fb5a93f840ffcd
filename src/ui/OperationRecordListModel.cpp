/*
 * Turns a record into the answers a Qt view asks for by role: the file name to display, help for
 * the tooltip, and the texts for accessibility.
 */
#include "ui/OperationRecordListModel.h"

#include "ui/LibraryTexts.h"

namespace quorvel {

OperationRecordListModel::OperationRecordListModel(const QList<OperationRecord>& rows, Paging paging, QObject* parent)
    : LibraryListModel(std::move(paging), parent), m_rows(rows)
{
    showReplacedRows();
}

QVariant OperationRecordListModel::data(const QModelIndex& index, int role) const
{
    // Checked before the list is read, because QList::at() requires an index within range.
    if (!isShownRow(index))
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
