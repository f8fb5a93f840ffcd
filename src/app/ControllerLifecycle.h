#pragma once

#include <QCoroTask>

namespace quorvel {

// Starting and stopping the controller for one run of the process.
class ControllerLifecycle
{
public:
    virtual ~ControllerLifecycle() = default;

    // The one-time start after launch: restores the folder, monitors, baseline, and so on. This
    // process holds the instance lock when it is called; in a headless run the control socket is
    // already listening, so requests may arrive before the start has finished.
    virtual QCoro::Task<> start() = 0;
    // A start for a process that only answers one question about the folder (a dry run, an
    // explanation) and ends: the folder and the stores, but no monitor, no migration and no filing,
    // so that asking changes nothing.
    virtual QCoro::Task<> startForInspection() = 0;
    // The shutdown: fences automatic work and stops every monitor and task. Called once, on the
    // main thread, before the control socket closes.
    virtual void stop() = 0;
};

} // namespace quorvel
