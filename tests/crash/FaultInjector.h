#pragma once

#include "core/ArchiveFileOperations.h"
#include "records/LocalMetadataStore.h"

#include <atomic>

namespace quorvel::crash {

// Numbers every file-system step of the engine and every replacement of the metadata file, and
// ends the process with SIGKILL at the chosen one. Only the harness wires it in: the production
// operations and writer are the ones it wraps.
class FaultInjector
{
public:
    // `killAtStep` 0: never; counting starts at 1.
    explicit FaultInjector(qint64 killAtStep) : m_killAtStep(killAtStep) {}

    [[nodiscard]] ArchiveFileOperations wrap(ArchiveFileOperations operations);
    [[nodiscard]] LocalMetadataStore::FileWriter wrap(LocalMetadataStore::FileWriter writer);

    [[nodiscard]] qint64 steps() const { return m_steps.load(); }

private:
    void step();

    const qint64 m_killAtStep;
    std::atomic<qint64> m_steps = 0;
};

} // namespace quorvel::crash
