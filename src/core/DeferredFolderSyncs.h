#pragma once

#include "core/ArchiveEngineResults.h"
#include "core/ArchiveFileOperations.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quorvel {

// The day folders that received items during a batch of moves, synced once each when the batch
// ends instead of once per item. A move made under a batch counts as done only after sync() has
// run; a folder whose sync failed turns the success of every item moved into it into a warning.
class DeferredFolderSyncs
{
public:
    void note(const QString& folder);
    [[nodiscard]] bool isEmpty() const { return m_folders.isEmpty(); }

    // Syncs every noted folder that was not synced yet, once.
    void sync(const ArchiveFileOperations& operations);
    // Adds the sync warning to a successful move into a folder whose sync failed.
    void applyTo(ArchiveFileMoveResult& result) const;

private:
    struct Folder
    {
        bool synced = false;
        std::optional<QString> failure;
    };
    QHash<QString, Folder> m_folders;
};

} // namespace quorvel
