#pragma once

#include "controller/DownloadsIndexReconciler.h"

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
        : QObject(parent), m_reconciler(context, this)
    {
    }

    void startDownloadsTreeMonitor() { m_reconciler.startDownloadsTreeMonitor(); }
    void stopDownloadsTreeMonitor() { m_reconciler.stopDownloadsTreeMonitor(); }
    void cancelIndexDebounce() { m_reconciler.cancelIndexDebounce(); }
    void cancelQueries() {}
    QCoro::Task<> reconcileDownloadsIndex() { return m_reconciler.reconcileDownloadsIndex(); }

    [[nodiscard]] DownloadsIndexReconciler& reconciler() { return m_reconciler; }

private:
    DownloadsIndexReconciler m_reconciler;
};

} // namespace quorvel
