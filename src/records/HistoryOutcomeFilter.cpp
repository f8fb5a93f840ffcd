/*
 * Converts outcome filters to and from their raw texts through a table in enumerator order;
 * parsing compares exactly and gives nothing for an unknown text, and the assertion checks the
 * table's size, not its order.
 */
#include "records/HistoryOutcomeFilter.h"

namespace quorvel {

namespace {

// Indexed by HistoryOutcomeFilter.
constexpr QStringView outcomeTexts[] = {u"all", u"succeeded", u"failed"};
static_assert(std::size(outcomeTexts) == allHistoryOutcomeFilters.size());

} // namespace

QString rawValue(HistoryOutcomeFilter outcome)
{
    return outcomeTexts[static_cast<std::size_t>(outcome)].toString();
}

std::optional<HistoryOutcomeFilter> historyOutcomeFilter(QStringView rawValue)
{
    for (HistoryOutcomeFilter outcome : allHistoryOutcomeFilters) {
        if (outcomeTexts[static_cast<std::size_t>(outcome)] == rawValue)
            return outcome;
    }
    return std::nullopt;
}

} // namespace quorvel
