#pragma once

#include "core/ArchiveDay.h"

#include <QStringList>

namespace quorvel {

// Folder layouts, from the most recent to the oldest days. Never persisted.
enum class ArchiveHierarchy { recentDay, monthAndDay, yearMonthAndDay };

struct ArchiveRoute
{
    ArchiveDay sourceDay;
    ArchiveHierarchy hierarchy = ArchiveHierarchy::recentDay;
    // Folder names from the Downloads folder down to the day folder: 1, 2 or 3 entries.
    QStringList pathComponents;

    // The components joined with "/", as results and records store it.
    [[nodiscard]] QString relativePath() const { return pathComponents.join(u'/'); }

    friend bool operator==(const ArchiveRoute&, const ArchiveRoute&) = default;
};

} // namespace quorvel
