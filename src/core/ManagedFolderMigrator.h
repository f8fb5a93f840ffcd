#pragma once

#include "core/ArchiveDay.h"
#include "core/ArchiveEngineError.h"
#include "core/ArchiveMigrationCancellationToken.h"
#include "core/ManagedFolderDescriptor.h"
#include "core/ManagedFolderMigrationResult.h"

#include <QString>

#include <expected>
#include <memory>
#include <variant>

namespace quorvel {

class ArchiveEngine;
struct ArchiveFileOperations;

// One migration of a managed day folder, run by the engine: moves the folder whole or merges it
// into an existing folder of the same day, re-checking both identities before every step.
class ManagedFolderMigrator
{
public:
    // An engine error (cancellation included) or a platform failure's description.
    using StepError = std::variant<ArchiveEngineError, QString>;

    // `root` is the Downloads folder every path below is reached from.
    ManagedFolderMigrator(const ArchiveEngine& engine, const QString& root,
                          std::shared_ptr<ArchiveMigrationCancellationToken> token);

    [[nodiscard]] ManagedFolderMigrationResult migrate(const ManagedFolderDescriptor& descriptor,
                                                       const ArchiveDay& reference) const;

    // Moves the children of `source` into `destination` one by one under free names, descending
    // into folders that exist on both sides; removes `source` once it is empty.
    [[nodiscard]] std::expected<void, StepError> mergeDirectory(const QString& source, const QString& destination,
                                                                const QString& expectedSourceIdentity,
                                                                const QString& expectedDestinationIdentity) const;
    // Removes the empty managed containers from `start` upwards, stopping before `root`.
    [[nodiscard]] std::expected<void, StepError> removeEmptyAncestors(const QString& start) const;
    [[nodiscard]] bool canRecoverCompletedMigration(const ManagedFolderDescriptor& descriptor,
                                                    const QString& destination) const;
    [[nodiscard]] bool destinationMatchesPendingExpectation(const ManagedFolderDescriptor& descriptor,
                                                            const QString& destination) const;

private:
    [[nodiscard]] std::expected<void, StepError> moveIntoPlace(const ManagedFolderDescriptor& descriptor,
                                                               const QString& targetPath, const QString& source,
                                                               const QString& destination) const;
    // Removes an empty folder reached from the root without following links.
    [[nodiscard]] std::expected<void, StepError> removeEmptyFolder(const QString& folder) const;
    [[nodiscard]] bool isCancelled() const { return m_token && m_token->isCancelled(); }
    [[nodiscard]] bool hasDirectoryIdentity(const QString& path, const QString& identity) const;
    // The move and the durability of the folder that received it.
    [[nodiscard]] std::expected<void, StepError> moveAndSync(const QString& from, const QString& to) const;

    const ArchiveEngine& m_engine;
    const ArchiveFileOperations& m_operations;
    QString m_root;
    std::shared_ptr<ArchiveMigrationCancellationToken> m_token;
};

} // namespace quorvel
