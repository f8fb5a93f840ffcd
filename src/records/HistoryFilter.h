#pragma once

#include "records/HistoryClassification.h"
#include "records/HistoryOutcomeFilter.h"

#include <QString>

#include <optional>

namespace quorvel {

// A history query; the default value is the neutral filter (no text, all outcomes, any category).
struct HistoryFilter
{
    QString searchText;
    HistoryOutcomeFilter outcome = HistoryOutcomeFilter::all;
    std::optional<HistoryFileCategory> category;
    std::optional<HistoryOperationKind> operationKind = std::nullopt; // any kind

    friend bool operator==(const HistoryFilter&, const HistoryFilter&) = default;
};

} // namespace quorvel
