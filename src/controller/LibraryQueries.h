#pragma once

#include <QObject>

#include <QCoroTask>

namespace quorvel {

struct ControllerContext;

// The tree monitor, index reconciliations and the history and index queries. Not built yet:
// until then there is no tree monitor to start or stop and a reconciliation does nothing.
class LibraryQueries : public QObject
{
    Q_OBJECT

public:
    explicit LibraryQueries(ControllerContext& context, QObject* parent = nullptr) : QObject(parent), m_context(context)
    {
    }

    void startDownloadsTreeMonitor() {}
    void stopDownloadsTreeMonitor() {}
    void cancelIndexDebounce() {}
    void cancelQueries() {}
    QCoro::Task<> reconcileDownloadsIndex() { co_return; }
    QCoro::Task<> refreshRecentOperations() { co_return; }

private:
    [[maybe_unused]] ControllerContext& m_context;
};

} // namespace quorvel
