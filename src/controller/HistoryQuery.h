#pragma once

#include "controller/KeysetPagedQuery.h"
#include "records/HistoryStore.h"

#include <optional>

namespace quorvel {

// The browser's paged query over the history: filter, debounced search, keyset paging, and the
// total on a connection of its own. A failure is kept as the query's error message.
class HistoryQuery : public KeysetPagedQuery<HistoryStore, HistoryFilter, OperationRecord, HistoryCursor>
{
public:
    // `store` must outlive the query.
    explicit HistoryQuery(Actor<HistoryStore>& store, QObject* parent = nullptr);

    void setOutcome(HistoryOutcomeFilter outcome) { changeFilter(&HistoryFilter::outcome, outcome); }
    void clearFilters();

    [[nodiscard]] const QString& errorMessage() const { return m_errorMessage; }

private:
    void loadStarted() override { m_errorMessage.clear(); }
    void loadFailed(const QString& description) override { m_errorMessage = description; }

    QString m_errorMessage;
};

} // namespace quorvel
