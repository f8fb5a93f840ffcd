#pragma once

#include "monitoring/DirectoryChangeEvent.h"
#include "monitoring/DirectoryEventMonitorError.h"
#include "monitoring/FileChangeKind.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace quorvel {

class InotifyHub;
class InotifyObjectWatch;

// Watches one folder (not its subtree) and reports each burst of changes to a handler on the main
// thread. A folder that is deleted, moved or loses its file system leaves the watch dead; rearm()
// then watches whatever folder is at the path now, keeping the handler and the monitoring period.
//
// Two generations keep two questions apart: the source generation tells whether gathered kinds come
// from the watch installed now; the session generation tells whether a delivery already posted still
// belongs to the monitoring period the caller started, so a rearm keeps it and a stop drops it.
class DirectoryEventMonitor : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const DirectoryChangeEvent&)>;
    using Error = DirectoryEventMonitorError;

    static constexpr FileChangeKinds defaultEventMask = FileChangeKinds::fromInt(0x7F);

    // `hub` must outlive the monitor.
    DirectoryEventMonitor(InotifyHub& hub, const QString& directoryURL, FileChangeKinds eventMask = defaultEventMask,
                          QObject* parent = nullptr);
    ~DirectoryEventMonitor() override;

    // Begins a monitoring period, or swaps the handler of the current one.
    std::expected<void, Error> start(Handler handler);
    // Replaces the watch with a fresh one on the same path within the current monitoring period.
    std::expected<void, Error> rearm();
    // Ends the monitoring period; deliveries already posted are dropped. Safe to repeat.
    void stop();

    [[nodiscard]] bool isRunning() const { return m_source != nullptr; }
    [[nodiscard]] const QString& directoryURL() const { return m_directoryURL; }
    [[nodiscard]] FileChangeKinds eventMask() const { return m_eventMask; }

private:
    std::expected<void, Error> installSource();
    void cancelCurrentSource();
    void receiveEvent(quint64 sourceGeneration);
    [[nodiscard]] bool isSessionActive(quint64 sessionGeneration) const;

    QString m_directoryURL;
    FileChangeKinds m_eventMask;
    InotifyHub& m_hub;
    std::unique_ptr<InotifyObjectWatch> m_source;
    Handler m_handler;
    quint64 m_sourceGeneration = 0;
    quint64 m_sessionGeneration = 0;
};

} // namespace quorvel
