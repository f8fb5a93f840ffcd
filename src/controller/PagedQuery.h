#pragma once

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <optional>

namespace quorvel {

// What every paged query of the activity browser shares: the debounced search, the generation
// counter that makes the result of an outdated load harmless, and the flag that keeps appending
// loads from overlapping. A replacing load always runs.
class PagedQuery : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;
    static constexpr int searchDelayMilliseconds = 200;

    ~PagedQuery() override;

    // The first page again with the current filter; a load in flight is discarded.
    void reset() { static_cast<void>(reload()); }
    // The same, for a caller that waits for the page.
    QCoro::Task<> reload();
    // The next page, unless there is none or a load runs.
    void loadMore();
    void cancelSearch() { m_searchDebounce.stop(); }
    virtual QCoro::Task<> loadPage(bool replacing, qint64 generation) = 0;

    [[nodiscard]] qint64 generation() const { return m_generation; }
    // Published by each query as its own property of the controller's state.
    [[nodiscard]] virtual bool isLoading() const = 0;
    [[nodiscard]] bool isSearchPending() const { return m_searchDebounce.isActive(); }
    // How many records match the current filter, once counted.
    [[nodiscard]] std::optional<qint64> totalCount() const { return m_totalCount; }

Q_SIGNALS:
    void recordsChanged();
    void totalCountChanged();

protected:
    explicit PagedQuery(QObject* parent);

    // The search text was edited: the query runs once the typing pauses.
    void searchTextChanged();
    // Another part of the filter changed: the query runs at once.
    void filterChanged();
    [[nodiscard]] virtual bool hasNextPage() const = 0;
    virtual void clearCursor() = 0;
    virtual void setLoading(bool loading) = 0;

    qint64 m_generation = 0;
    std::optional<qint64> m_totalCount;

private:
    QTimer m_searchDebounce;
};

} // namespace quorvel
