#include "records/LegacyArchiveFolderRecovery.h"

namespace quorvel {

QList<LegacyManagedFolderCandidate> LegacyArchiveFolderRecovery::candidates(const QString&,
                                                                            const QList<OperationRecord>&,
                                                                            const QList<ManagedDayFolder>&) const
{
    return {};
}

std::optional<ArchiveDay> LegacyArchiveFolderRecovery::legacySourceDay(const QString&, const QDateTime&) const
{
    return std::nullopt;
}

std::optional<ArchiveDay> LegacyArchiveFolderRecovery::monthDay(const QString&, qint64)
{
    return std::nullopt;
}

QString LegacyArchiveFolderRecovery::legacyRelativePath(const ArchiveDay&, const ArchiveDay&) const
{
    return {};
}

std::optional<QString> LegacyArchiveFolderRecovery::safeLegacyFolder(const QString&, const QString&)
{
    return std::nullopt;
}

} // namespace quorvel
