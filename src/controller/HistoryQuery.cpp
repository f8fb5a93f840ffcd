#include "controller/HistoryQuery.h"

namespace quorvel {

HistoryQuery::HistoryQuery(Actor<HistoryStore>& store, QObject* parent)
    : KeysetPagedQuery(&store, QStringLiteral("history-count"), parent)
{
}

void HistoryQuery::clearFilters()
{
    m_filter = HistoryFilter{};
    filterChanged();
}

} // namespace quorvel
