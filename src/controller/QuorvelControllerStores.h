#pragma once

#include "records/DownloadsIndexStore.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"

#include <memory>

namespace quorvel {

// Stores handed to the controller instead of the default files (tests, tools). A null store is
// absent, exactly as if its creation had failed, but without a message.
struct QuorvelControllerStores
{
    std::unique_ptr<LocalMetadataStore> metadataStore;
    std::unique_ptr<HistoryStore> historyStore;
    std::unique_ptr<DownloadsIndexStore> downloadsIndexStore;
};

} // namespace quorvel
