#include "ui/LibraryListModel.h"

namespace quorvel {

LibraryListModel::LibraryListModel(Paging paging, QObject* parent)
    : QAbstractListModel(parent), m_paging(std::move(paging))
{
}

bool LibraryListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_paging.hasMore && m_paging.hasMore();
}

void LibraryListModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent) && m_paging.loadMore)
        m_paging.loadMore();
}

} // namespace quorvel
