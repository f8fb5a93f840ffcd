#include "controller/IndexedFileQuery.h"

#include "controller/ControllerState.h"

namespace quorvel {

IndexedFileQuery::IndexedFileQuery(Actor<DownloadsIndexStore>* store, ControllerState& state, QObject* parent)
    : KeysetPagedQuery(store, QStringLiteral("download-index-count"), parent), m_state(state)
{
}

void IndexedFileQuery::clearFilters()
{
    DownloadFileFilter cleared;
    cleared.modificationSortOrder = m_filter.modificationSortOrder;
    m_filter = cleared;
    filterChanged();
}

bool IndexedFileQuery::countsEveryPresentFile(const DownloadFileFilter& filter)
{
    return filter.searchText.trimmed().isEmpty() && !filter.category &&
           filter.presence == DownloadFilePresenceFilter::current;
}

void IndexedFileQuery::storeMissing()
{
    if (m_state.downloadsIndexErrorMessage().isEmpty())
        m_state.setDownloadsIndexErrorMessage(unavailableMessage);
}

void IndexedFileQuery::pageLoaded()
{
    m_state.setDownloadsIndexErrorMessage(QString());
}

void IndexedFileQuery::loadFailed(const QString& description)
{
    m_state.setDownloadsIndexErrorMessage(description);
}

void IndexedFileQuery::counted(const DownloadFileFilter& filter, qint64 total)
{
    if (countsEveryPresentFile(filter))
        m_state.setIndexedFileCount(total);
}

} // namespace quorvel
