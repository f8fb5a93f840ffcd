/*
 * Describes a query on the file index as a plain value: a search text, an optional category, a
 * presence choice and a sort order. The defaults of its fields make up the neutral filter, and the
 * conversion functions turn the two enumerations into texts and back.
 */
#pragma once

#include "records/HistoryClassification.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

enum class DownloadFilePresenceFilter {
    current,
    unavailable,
    all,
};

enum class DownloadFileModificationSortOrder {
    newestFirst,
    oldestFirst,
};

[[nodiscard]] QString rawValue(DownloadFilePresenceFilter presence);
[[nodiscard]] QString rawValue(DownloadFileModificationSortOrder order);
[[nodiscard]] std::optional<DownloadFilePresenceFilter> downloadFilePresenceFilter(QStringView rawValue);
[[nodiscard]] std::optional<DownloadFileModificationSortOrder> downloadFileModificationSortOrder(QStringView rawValue);

// What the activity browser asks of the index. The neutral filter shows the present files, newest first.
struct DownloadFileFilter
{
    QString searchText;
    std::optional<HistoryFileCategory> category;
    DownloadFilePresenceFilter presence = DownloadFilePresenceFilter::current;
    DownloadFileModificationSortOrder modificationSortOrder = DownloadFileModificationSortOrder::newestFirst;

    // Compares every field, the search text case-sensitively, so "A" and "a" make different
    // filters.
    friend bool operator==(const DownloadFileFilter&, const DownloadFileFilter&) = default;
};

} // namespace quorvel
