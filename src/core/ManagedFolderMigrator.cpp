#include "core/ArchiveEngine.h"

#include "platform/PosixPath.h"

namespace quorvel {

ManagedFolderMigrationResult
ArchiveEngine::migrateManagedFolder(const ManagedFolderDescriptor& descriptor, const ArchiveDay& reference,
                                    const QString& root,
                                    const std::shared_ptr<ArchiveMigrationCancellationToken>& cancellationToken) const
{
    static_cast<void>(reference);
    static_cast<void>(cancellationToken);
    ManagedFolderMigrationResult result;
    result.descriptor = descriptor;
    result.expectedRelativePath = descriptor.relativePath;
    result.sourcePath = PosixPath::standardized(root);
    result.destinationPath = result.sourcePath;
    result.errorMessage = QStringLiteral("Not available yet.");
    return result;
}

int ArchiveEngine::removeAbandonedNewFolders(const QString& root) const
{
    static_cast<void>(root);
    return 0;
}

} // namespace quorvel
