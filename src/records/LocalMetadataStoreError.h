#pragma once

#include <QString>

namespace quorvel {

// Why the metadata store refused a change or could not load or write its file.
struct LocalMetadataStoreError
{
    enum class Kind {
        invalidDateIdentifier,    // detail: the identifier
        invalidRelativePath,      // detail: the path
        duplicateDateIdentifier,  // detail: the identifier
        invalidDirectoryIdentity, // no detail
        invalidPendingMigration,  // no detail
        fileSystem,               // detail: what failed, with the system's reason
        corruptData,              // detail: what is wrong; codingPath: where
    };

    LocalMetadataStoreError(Kind kind, QString detail = {}, QString codingPath = {})
        : kind(kind), detail(std::move(detail)), codingPath(std::move(codingPath))
    {
    }

    Kind kind = Kind::fileSystem;
    QString detail;
    QString codingPath; // corruptData only, e.g. "managedFolders[2].dateIdentifier"

    [[nodiscard]] QString description() const;

    friend bool operator==(const LocalMetadataStoreError&, const LocalMetadataStoreError&) = default;
};

} // namespace quorvel
