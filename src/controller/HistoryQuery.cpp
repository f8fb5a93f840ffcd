#include "controller/HistoryQuery.h"

namespace quorvel {

HistoryQuery::HistoryQuery(Actor<HistoryStore>& store, QObject* parent)
    : KeysetPagedQuery(&store, QStringLiteral("history-count"), parent)
{
}

void HistoryQuery::updateSearchText(const QString& text)
{
    m_filter.searchText = text;
    searchTextChanged();
}

void HistoryQuery::setOutcome(HistoryOutcomeFilter outcome)
{
    if (m_filter.outcome == outcome)
        return;
    m_filter.outcome = outcome;
    filterChanged();
}

void HistoryQuery::setCategory(std::optional<HistoryFileCategory> category)
{
    if (m_filter.category == category)
        return;
    m_filter.category = category;
    filterChanged();
}

void HistoryQuery::clearFilters()
{
    m_filter = HistoryFilter{};
    filterChanged();
}

} // namespace quorvel
