#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quorvel {

// Which outcomes a history query shows; offered in this order.
enum class HistoryOutcomeFilter {
    all,
    succeeded,
    failed,
};

inline constexpr std::array allHistoryOutcomeFilters{HistoryOutcomeFilter::all, HistoryOutcomeFilter::succeeded,
                                                     HistoryOutcomeFilter::failed};

[[nodiscard]] QString rawValue(HistoryOutcomeFilter outcome);
[[nodiscard]] std::optional<HistoryOutcomeFilter> historyOutcomeFilter(QStringView rawValue);

} // namespace quorvel
