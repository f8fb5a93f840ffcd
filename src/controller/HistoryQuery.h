#pragma once

#include "controller/KeysetPagedQuery.h"
#include "records/HistoryStore.h"

#include <optional>

namespace quorvel {

class ControllerState;

// The browser's paged query over the history: filter, debounced search, keyset paging, and the
// total on a connection of its own. Its filter, records, loading flag, total and failure are the
// state's history properties.
class HistoryQuery : public KeysetPagedQuery<HistoryStore, HistoryFilter, OperationRecord, HistoryCursor>
{
public:
    // `store` and `state` must outlive the query.
    HistoryQuery(Actor<HistoryStore>& store, ControllerState& state, QObject* parent = nullptr);

    void setOutcome(HistoryOutcomeFilter outcome) { changeFilter(&HistoryFilter::outcome, outcome); }
    void setOperationKind(std::optional<HistoryOperationKind> kind)
    {
        changeFilter(&HistoryFilter::operationKind, kind);
    }
    void clearFilters();

    [[nodiscard]] const HistoryFilter& filter() const override;
    [[nodiscard]] const QList<OperationRecord>& records() const override;
    [[nodiscard]] bool isLoading() const override;
    [[nodiscard]] const QString& errorMessage() const;

private:
    void publishFilter(const HistoryFilter& filter) override;
    void publishRecords(const QList<OperationRecord>& records) override;
    void appendRecords(QList<OperationRecord> page) override;
    void setLoading(bool loading) override;
    void loadStarted() override;
    void loadFailed(const QString& description) override;
    void counted(const HistoryFilter& filter, qint64 total) override;

    ControllerState& m_state;
};

} // namespace quorvel
