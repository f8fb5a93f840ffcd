#pragma once

#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"

#include <QString>

#include <expected>
#include <functional>

namespace quorvel {

// How the controller opens its stores when none are handed to it. Every function runs on the
// worker thread that opens the stores, never on the main thread: opening may upgrade a large
// database.
struct QuorvelControllerStoreFactory
{
    std::function<std::expected<LocalMetadataStore, LocalMetadataStoreError>()> openMetadataStore;
    std::function<std::expected<HistoryStore, HistoryStoreError>()> openHistoryStore;
    std::function<std::expected<DownloadsIndexStore, DownloadsIndexStoreError>()> openDownloadsIndexStore;
    // Whether opening will upgrade a database written by an earlier version.
    std::function<bool()> needsUpgrade;

    // The files under the user's data folder.
    [[nodiscard]] static QuorvelControllerStoreFactory defaultFiles();
    // Whether the SQLite database at `path` exists with a version below `currentVersion` (a new or
    // empty file is created, not upgraded).
    [[nodiscard]] static bool isOutdatedDatabase(const QString& path, int currentVersion);
};

} // namespace quorvel
