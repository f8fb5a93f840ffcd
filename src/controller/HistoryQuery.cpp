/*
 * Adapts the shared keyset paging to the history: the base class runs the loads and the count,
 * while the overrides here pass filter, rows, loading flag, total and error text to the controller
 * state. The filter is read back from that state for each load, so it must be published before a
 * reload begins. The error text is emptied as a load starts and set when a load or its count
 * fails.
 */
#include "controller/HistoryQuery.h"

#include "controller/ControllerState.h"

namespace quorvel {

HistoryQuery::HistoryQuery(Actor<HistoryStore>& store, ControllerState& state, QObject* parent)
    : KeysetPagedQuery(&store, QStringLiteral("history-count"), parent), m_state(state)
{
}

void HistoryQuery::clearFilters()
{
    // Unlike changeFilter, this makes no comparison first, so clearing an already empty filter
    // still signals a change.
    publishFilter(HistoryFilter{});
    filterChanged();
}

const HistoryFilter& HistoryQuery::filter() const
{
    return m_state.historyFilter();
}

const QList<OperationRecord>& HistoryQuery::records() const
{
    return m_state.historyOperations();
}

bool HistoryQuery::isLoading() const
{
    return m_state.isLoadingHistory();
}

const QString& HistoryQuery::errorMessage() const
{
    return m_state.historyErrorMessage();
}

void HistoryQuery::publishFilter(const HistoryFilter& filter)
{
    m_state.setHistoryFilter(filter);
}

void HistoryQuery::publishRecords(const QList<OperationRecord>& records)
{
    m_state.setHistoryOperations(records);
}

void HistoryQuery::appendRecords(QList<OperationRecord> page)
{
    m_state.appendHistoryOperations(std::move(page));
}

void HistoryQuery::setLoading(bool loading)
{
    m_state.setLoadingHistory(loading);
}

void HistoryQuery::loadStarted()
{
    m_state.setHistoryErrorMessage(QString());
}

void HistoryQuery::loadFailed(const QString& description)
{
    m_state.setHistoryErrorMessage(description);
}

void HistoryQuery::counted(const HistoryFilter& /*filter*/, qint64 total)
{
    m_state.setHistoryTotalCount(total);
}

} // namespace quorvel
