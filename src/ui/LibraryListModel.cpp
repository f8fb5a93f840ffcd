/*
 * Keeps the ids last announced to the views and compares them with the published rows to choose
 * the smallest notification. Unchanged ids lead to dataChanged, an append that fits leads to an
 * insertion, and anything else resets the model. rowCount() reports the announced ids, not the
 * published count, so views see a new size only between the matching begin and end calls.
 */
#include "ui/LibraryListModel.h"

namespace quorvel {

LibraryListModel::LibraryListModel(Paging paging, QObject* parent)
    : QAbstractListModel(parent), m_paging(std::move(paging))
{
}

int LibraryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shownIds.size());
}

bool LibraryListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_paging.hasMore && m_paging.hasMore();
}

void LibraryListModel::fetchMore(const QModelIndex& parent)
{
    // Checked again because fetchMore() can be called without asking canFetchMore() first.
    if (canFetchMore(parent) && m_paging.loadMore)
        m_paging.loadMore();
}

void LibraryListModel::showReplacedRows()
{
    if (showsPublishedRows()) {
        // The same rows again, perhaps changed in place (a file that went away): the list keeps its place.
        if (!m_shownIds.isEmpty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_shownIds = QList<QUuid>();
    m_shownIds.reserve(publishedCount());
    adoptPublishedIds(0);
    endResetModel();
}

void LibraryListModel::showAppendedRows(qsizetype first)
{
    // Rows appended after others than those shown would leave a gap: the whole list is shown anew.
    if (first != m_shownIds.size()) {
        showReplacedRows();
        return;
    }
    const qsizetype published = publishedCount();
    if (published <= first)
        return;
    // The last row is inclusive: with 50 rows shown and 80 published, rows 50 to 79 are inserted.
    beginInsertRows({}, int(first), int(published - 1));
    adoptPublishedIds(first);
    endInsertRows();
}

bool LibraryListModel::isShownRow(const QModelIndex& index) const
{
    // Both limits matter, as the published list can shrink before the views are told.
    return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) &&
           index.row() < publishedCount();
}

bool LibraryListModel::showsPublishedRows() const
{
    if (publishedCount() != m_shownIds.size())
        return false;
    // Order counts too: the same ids in another order are replaced rows.
    for (qsizetype row = 0; row < m_shownIds.size(); ++row)
        if (publishedId(row) != m_shownIds.at(row))
            return false;
    return true;
}

void LibraryListModel::adoptPublishedIds(qsizetype first)
{
    const qsizetype published = publishedCount();
    for (qsizetype row = first; row < published; ++row)
        m_shownIds.append(publishedId(row));
}

} // namespace quorvel
