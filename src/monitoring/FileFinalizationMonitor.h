#pragma once

#include "monitoring/FileChangeKind.h"
#include "monitoring/FileFinalizationEvent.h"
#include "monitoring/FileFinalizationMonitorError.h"
#include "platform/MonotonicClock.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class InotifyHub;
class InotifyObjectWatch;

// Watches one pending file, remembers when it last showed activity and reports each burst of
// activity to a handler on the main thread. The watch is placed by inode and the file is never held
// open, so watching does not keep a volume busy nor count as a reader of the file.
//
// Every successful start and every stop begins a new generation; gathered kinds and posted deliveries
// of an older generation are dropped.
class FileFinalizationMonitor : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const FileFinalizationEvent&)>;
    using Error = FileFinalizationMonitorError;

    static constexpr FileChangeKinds defaultEventMask = FileChangeKinds::fromInt(0x6F);

    // `hub` must outlive the monitor.
    FileFinalizationMonitor(InotifyHub& hub, const QString& fileURL, FileChangeKinds eventMask = defaultEventMask,
                            QObject* parent = nullptr, UptimeSource uptime = monotonicUptime);
    ~FileFinalizationMonitor() override;

    // `observedUptime` is when the caller last saw the file; it starts the quiet interval. On a
    // running monitor only the handler is replaced.
    std::expected<void, Error> start(Uptime observedUptime, Handler handler);
    void stop();

    [[nodiscard]] bool isRunning() const { return m_source && !m_invalidated; }
    // True only for a running, not invalidated monitor whose last activity is at least `interval` ago.
    [[nodiscard]] bool hasBeenQuiet(Uptime interval, Uptime atUptime) const;
    [[nodiscard]] const QString& fileURL() const { return m_fileURL; }
    [[nodiscard]] FileChangeKinds eventMask() const { return m_eventMask; }
    [[nodiscard]] std::optional<Uptime> lastActivityUptime() const { return m_lastActivityUptime; }

private:
    void receiveEvent(quint64 generation);
    [[nodiscard]] bool generationIsActive(quint64 generation) const;

    QString m_fileURL;
    FileChangeKinds m_eventMask;
    InotifyHub& m_hub;
    UptimeSource m_uptime;
    std::unique_ptr<InotifyObjectWatch> m_source;
    Handler m_handler;
    std::optional<Uptime> m_lastActivityUptime;
    bool m_invalidated = false;
    quint64 m_generation = 0;
};

} // namespace quorvel
