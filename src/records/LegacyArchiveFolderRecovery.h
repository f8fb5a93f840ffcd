#pragma once

#include "core/ArchiveCalendar.h"
#include "core/ArchiveDay.h"
#include "core/ManagedDayFolder.h"
#include "records/LegacyManagedFolderCandidate.h"
#include "records/OperationRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Recognises day folders of the earlier layout ("0503", "05/0503", "2024/05/0503") from the filing
// records that point into them. A folder is proposed only where that layout, filing on each
// record's own day, gives exactly its path, every record agrees on the day and no managed folder
// already claims the day or the path. Reads only; changes nothing on disk or in the stores.
class LegacyArchiveFolderRecovery
{
public:
    explicit LegacyArchiveFolderRecovery(ArchiveCalendar calendar = ArchiveCalendar::current())
        : m_calendar(std::move(calendar))
    {
    }

    // Sorted by date identifier; never fails.
    [[nodiscard]] QList<LegacyManagedFolderCandidate> candidates(const QString& downloadsPath,
                                                                 const QList<OperationRecord>& operationRecords,
                                                                 const QList<ManagedDayFolder>& existingFolders) const;

    // The day a folder path of the earlier layout names when an item was filed into it at `performedAt`.
    [[nodiscard]] std::optional<ArchiveDay> legacySourceDay(const QString& relativePath,
                                                            const QDateTime& performedAt) const;
    // "MMDD" in ASCII digits naming an existing day of `year`.
    [[nodiscard]] static std::optional<ArchiveDay> monthDay(const QString& text, qint64 year);
    // Where the earlier layout put `day` when filing on `reference`.
    [[nodiscard]] QString legacyRelativePath(const ArchiveDay& day, const ArchiveDay& reference) const;
    // A real folder reached from the root without any symbolic link and staying inside it.
    [[nodiscard]] static std::optional<QString> safeLegacyFolder(const QString& root, const QString& relativePath);

    [[nodiscard]] const ArchiveCalendar& calendar() const { return m_calendar; }

private:
    ArchiveCalendar m_calendar;
};

} // namespace quorvel
