/*
 * Wires the store openers to the default files and tells, from the version stored in a database,
 * whether opening it would upgrade it.
 */
#include "controller/QuorvelControllerStoreFactory.h"

#include "records/SqliteConnection.h"

#include <QFileInfo>

namespace quorvel {

QuorvelControllerStoreFactory QuorvelControllerStoreFactory::defaultFiles()
{
    QuorvelControllerStoreFactory factory;
    factory.openMetadataStore = [] {
        return LocalMetadataStore::openDefault(LocalMetadataStore::defaultMaximumOperationRecords);
    };
    factory.openHistoryStore = [] { return HistoryStore::openDefault(); };
    factory.openDownloadsIndexStore = [] { return DownloadsIndexStore::openDefault(); };
    factory.needsUpgrade = [] {
        const auto history = HistoryStore::defaultDatabasePath();
        const auto index = DownloadsIndexStore::defaultDatabasePath();
        // A missing default path counts as nothing to upgrade; the metadata store is not part of
        // this check.
        return (history && isOutdatedDatabase(*history, HistoryStore::schemaVersion)) ||
               (index && isOutdatedDatabase(*index, DownloadsIndexStore::schemaVersion));
    };
    return factory;
}

bool QuorvelControllerStoreFactory::isOutdatedDatabase(const QString& path, int currentVersion)
{
    if (!QFileInfo(path).isFile())
        return false;
    auto connection = SqliteConnection::openReadOnly(path);
    if (!connection)
        return false; // opening proper reports what is wrong with it
    const auto version = connection->userVersion();
    // With `currentVersion` 5, stored versions 1 to 4 give true, while 0, 5 and 6 give false, as
    // does an unreadable version.
    return version && *version > 0 && *version < currentVersion;
}

} // namespace quorvel
