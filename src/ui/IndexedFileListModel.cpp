/*
 * Answers the list's text, tooltip and accessibility requests from the published file rows.
 */
#include "ui/IndexedFileListModel.h"

#include "ui/LibraryTexts.h"

namespace quorvel {

IndexedFileListModel::IndexedFileListModel(const QList<IndexedDownloadFile>& rows, Paging paging, QObject* parent)
    : LibraryListModel(std::move(paging), parent), m_rows(rows)
{
    // Called here, not in the base constructor, because it needs the overridden row accessors.
    showReplacedRows();
}

QVariant IndexedFileListModel::data(const QModelIndex& index, int role) const
{
    // The published list may already be shorter than what the view shows; such a row gets an empty
    // value.
    if (!isShownRow(index))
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
