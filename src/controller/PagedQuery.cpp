/*
 * Reloads and extends a paged list, giving each reload a new generation number that goes to
 * loadPage, so that a load started under an older number can be told apart.
 */
#include "controller/PagedQuery.h"

namespace quorvel {

PagedQuery::PagedQuery(QObject* parent) : QObject(parent)
{
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(searchDelayMilliseconds);
    connect(&m_searchDebounce, &QTimer::timeout, this, &PagedQuery::reset);
}

PagedQuery::~PagedQuery() = default;

void PagedQuery::searchTextChanged()
{
    ++m_generation; // a load in flight for the previous text is discarded
    m_searchDebounce.start();
}

void PagedQuery::filterChanged()
{
    m_searchDebounce.stop();
    reset();
}

QCoro::Task<> PagedQuery::reload()
{
    ++m_generation;
    clearCursor();
    return loadPage(true, m_generation);
}

void PagedQuery::loadMore()
{
    if (!hasNextPage() || isLoading())
        return;
    // An appended page belongs to the listing already shown, so the generation stays.
    static_cast<void>(loadPage(false, m_generation));
}

} // namespace quorvel
