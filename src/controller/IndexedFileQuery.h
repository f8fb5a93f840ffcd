#pragma once

#include "controller/KeysetPagedQuery.h"
#include "records/DownloadsIndexStore.h"

#include <optional>

namespace quorvel {

class ControllerState;

// The browser's paged query over the Downloads index. Its filter, records, loading flag and total
// are the state's index properties; its failures, and a missing store, are the index's error
// message; a count over the neutral filter is the number of files present.
class IndexedFileQuery
    : public KeysetPagedQuery<DownloadsIndexStore, DownloadFileFilter, IndexedDownloadFile, DownloadFileCursor>
{
public:
    [[nodiscard]] static QString unavailableMessage();

    // `store` (none when the index could not be opened) and `state` must outlive the query.
    IndexedFileQuery(Actor<DownloadsIndexStore>* store, ControllerState& state, QObject* parent = nullptr);

    void setPresence(DownloadFilePresenceFilter presence) { changeFilter(&DownloadFileFilter::presence, presence); }
    void setModificationSortOrder(DownloadFileModificationSortOrder order)
    {
        changeFilter(&DownloadFileFilter::modificationSortOrder, order);
    }
    // Back to the present files of every category, in the sort order chosen.
    void clearFilters();

    // Whether a count over the filter is the number of files present in the tree.
    [[nodiscard]] static bool countsEveryPresentFile(const DownloadFileFilter& filter);

    [[nodiscard]] const DownloadFileFilter& filter() const override;
    [[nodiscard]] const QList<IndexedDownloadFile>& records() const override;
    [[nodiscard]] bool isLoading() const override;

private:
    void publishFilter(const DownloadFileFilter& filter) override;
    void publishRecords(const QList<IndexedDownloadFile>& records) override;
    void appendRecords(QList<IndexedDownloadFile> page) override;
    void setLoading(bool loading) override;
    void storeMissing() override;
    void pageLoaded() override;
    void loadFailed(const QString& description) override;
    void counted(const DownloadFileFilter& filter, qint64 total) override;

    ControllerState& m_state;
};

} // namespace quorvel
