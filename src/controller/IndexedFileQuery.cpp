/*
 * Binds the shared keyset paging to the Downloads index, with the controller state holding the
 * filter, the rows and the counts. Failures go into an error text of the index, which is emptied
 * only once a page has arrived, so an earlier message stays visible during a retry.
 */
#include "controller/IndexedFileQuery.h"

#include "controller/ControllerState.h"

#include <QCoreApplication>

namespace quorvel {

QString IndexedFileQuery::unavailableMessage()
{
    return QCoreApplication::translate("IndexedFileQuery", "下载文件索引不可用。");
}

IndexedFileQuery::IndexedFileQuery(Actor<DownloadsIndexStore>* store, ControllerState& state, QObject* parent)
    : KeysetPagedQuery(store, QStringLiteral("download-index-count"), parent), m_state(state)
{
}

void IndexedFileQuery::clearFilters()
{
    // The sort order survives clearing because it chooses the sequence of rows, not which rows
    // match; the other fields return to their defaults.
    DownloadFileFilter cleared;
    cleared.modificationSortOrder = filter().modificationSortOrder;
    publishFilter(cleared);
    filterChanged();
}

const DownloadFileFilter& IndexedFileQuery::filter() const
{
    return m_state.indexedFileFilter();
}

const QList<IndexedDownloadFile>& IndexedFileQuery::records() const
{
    return m_state.indexedFiles();
}

bool IndexedFileQuery::isLoading() const
{
    return m_state.isLoadingIndexedFiles();
}

void IndexedFileQuery::publishFilter(const DownloadFileFilter& filter)
{
    m_state.setIndexedFileFilter(filter);
}

void IndexedFileQuery::publishRecords(const QList<IndexedDownloadFile>& records)
{
    m_state.setIndexedFiles(records);
}

void IndexedFileQuery::appendRecords(QList<IndexedDownloadFile> page)
{
    m_state.appendIndexedFiles(std::move(page));
}

void IndexedFileQuery::setLoading(bool loading)
{
    m_state.setLoadingIndexedFiles(loading);
}

bool IndexedFileQuery::countsEveryPresentFile(const DownloadFileFilter& filter)
{
    // A search of blanks only counts as no search here, so "  " still qualifies.
    return filter.searchText.trimmed().isEmpty() && !filter.category &&
           filter.presence == DownloadFilePresenceFilter::current;
}

void IndexedFileQuery::storeMissing()
{
    // A message already set stays, as it may say more precisely why there is no store.
    if (m_state.downloadsIndexErrorMessage().isEmpty())
        m_state.setDownloadsIndexErrorMessage(unavailableMessage());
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
    m_state.setIndexedFileQueryCount(total);
    // A narrower filter updates only the query count: a search matching 3 files leaves the number
    // of files present untouched.
    if (countsEveryPresentFile(filter))
        m_state.setIndexedFileCount(total);
}

} // namespace quorvel
