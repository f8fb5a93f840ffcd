#pragma once

#include <QString>

namespace quorvel::crash {

// One run of the controller's logic over a scenario's home, as a fresh process would do it: open the
// stores, authorise the folder, run a migration pass and the passes it starts.
struct ControllerRun
{
    enum class Outcome {
        settled = 0, // nothing changed
        changed = 3, // the tree or the records changed
        blocked = 4, // organisation is paused (a persisted blocking pause ends the runs)
        failed = 5,  // the run could not be made (a store did not open, the folder was refused)
    };

    // `killAtStep` 0: run to the end. Returns the outcome and, through `steps`, how many steps ran.
    // `blockingMessage` receives the status line when this run paused organisation.
    static Outcome run(const QString& workFolder, quint64 seed, qint64 killAtStep, qint64* steps = nullptr,
                       QString* blockingMessage = nullptr);
};

} // namespace quorvel::crash
