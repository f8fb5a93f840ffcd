#include "ui/IndexedFileListModel.h"

#include "ui/LibraryTexts.h"

namespace quorvel {

IndexedFileListModel::IndexedFileListModel(Paging paging, QObject* parent) : LibraryListModel(std::move(paging), parent)
{
}

int IndexedFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IndexedFileListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const IndexedDownloadFile& row = m_rows.at(index.row());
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
