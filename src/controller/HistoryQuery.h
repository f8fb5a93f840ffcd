#pragma once

#include "core/Actor.h"
#include "records/HistoryStore.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace quorvel {

// The browser's paged query over the history: filter, debounced search, keyset paging and a
// generation counter that makes the result of an outdated load harmless. The total is counted once
// per query, on a connection of its own, so no page ever waits behind it.
class HistoryQuery : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;
    static constexpr int searchDelayMilliseconds = 200;

    // `store` must outlive the query; the count reads the same database file through its own
    // read-only connection.
    HistoryQuery(Actor<HistoryStore>& store, QString databasePath, QObject* parent = nullptr);
    ~HistoryQuery() override;

    void updateSearchText(const QString& text);
    void setOutcome(HistoryOutcomeFilter outcome);
    void setCategory(std::optional<HistoryFileCategory> category);
    void clearFilters();
    void loadMore();
    void reset();
    void cancelSearch() { m_searchDebounce.stop(); }
    QCoro::Task<> loadPage(bool replacing, qint64 generation);

    [[nodiscard]] const HistoryFilter& filter() const { return m_filter; }
    [[nodiscard]] const QList<OperationRecord>& records() const { return m_records; }
    [[nodiscard]] const std::optional<HistoryCursor>& cursor() const { return m_cursor; }
    [[nodiscard]] qint64 generation() const { return m_generation; }
    [[nodiscard]] std::optional<qint64> totalCount() const { return m_totalCount; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const QString& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool isSearchPending() const { return m_searchDebounce.isActive(); }

Q_SIGNALS:
    void recordsChanged();
    void totalCountChanged();

private:
    QCoro::Task<> countMatches(HistoryFilter filter, qint64 generation);

    Actor<HistoryStore>& m_store;
    QString m_databasePath;
    std::unique_ptr<Actor<HistoryStore>> m_counter;
    HistoryFilter m_filter;
    QList<OperationRecord> m_records;
    std::optional<HistoryCursor> m_cursor;
    qint64 m_generation = 0;
    std::optional<qint64> m_totalCount;
    bool m_isLoading = false;
    QString m_errorMessage;
    QTimer m_searchDebounce;
};

} // namespace quorvel
