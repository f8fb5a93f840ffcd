#pragma once

#include "controller/ControllerContext.h"
#include "controller/DownloadsIndexReconciler.h"
#include "controller/HistoryQuery.h"

#include <QObject>

#include <QCoroTask>

namespace quorvel {

struct ControllerContext;

// The tree monitor and index reconciliations of the activity browser. The tree hook for the
// pipeline is `reconciler().downloadsTreeChanged` (every batch, before the debounce) and
// `reconciler().treeChangesReconciled` (after the debounced reconciliation).
class LibraryQueries : public QObject
{
    Q_OBJECT

public:
    explicit LibraryQueries(ControllerContext& context, QObject* parent = nullptr)
        : QObject(parent), m_context(context), m_reconciler(context, this)
    {
    }

    void startDownloadsTreeMonitor() { m_reconciler.startDownloadsTreeMonitor(); }
    void stopDownloadsTreeMonitor() { m_reconciler.stopDownloadsTreeMonitor(); }
    void cancelIndexDebounce() { m_reconciler.cancelIndexDebounce(); }
    void cancelQueries()
    {
        if (m_historyQuery)
            m_historyQuery->cancelSearch();
    }
    // The browser's history query, once the history store exists.
    [[nodiscard]] HistoryQuery* historyQuery()
    {
        if (!m_historyQuery && m_context.historyStore) {
            m_historyQuery = std::make_unique<HistoryQuery>(*m_context.historyStore, this);
        }
        return m_historyQuery.get();
    }
    QCoro::Task<> reconcileDownloadsIndex() { return m_reconciler.reconcileDownloadsIndex(); }
    QCoro::Task<> refreshRecentOperations() { co_return; }

    [[nodiscard]] DownloadsIndexReconciler& reconciler() { return m_reconciler; }

private:
    ControllerContext& m_context;
    DownloadsIndexReconciler m_reconciler;
    std::unique_ptr<HistoryQuery> m_historyQuery;
};

} // namespace quorvel
