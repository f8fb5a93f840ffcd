/*
 * Translates the filter's presence and sort choices to texts and back. Both parsers try each
 * choice against the text its rawValue overload gives, so the two directions share their
 * spellings, and a text that matches none gives an absent result instead of a default.
 */
#include "records/DownloadFileFilter.h"

namespace quorvel {

QString rawValue(DownloadFilePresenceFilter presence)
{
    switch (presence) {
    case DownloadFilePresenceFilter::current:
        return QStringLiteral("current");
    case DownloadFilePresenceFilter::unavailable:
        return QStringLiteral("unavailable");
    case DownloadFilePresenceFilter::all:
        break;
    }
    // Reached by the break for all, and by a value outside the enumeration.
    return QStringLiteral("all");
}

QString rawValue(DownloadFileModificationSortOrder order)
{
    return order == DownloadFileModificationSortOrder::newestFirst ? QStringLiteral("newestFirst")
                                                                   : QStringLiteral("oldestFirst");
}

std::optional<DownloadFilePresenceFilter> downloadFilePresenceFilter(QStringView rawValue)
{
    for (const auto presence : {DownloadFilePresenceFilter::current, DownloadFilePresenceFilter::unavailable,
                                DownloadFilePresenceFilter::all}) {
        // The qualified name is needed because the parameter rawValue hides the function of that
        // name.
        if (rawValue == quorvel::rawValue(presence))
            return presence;
    }
    return std::nullopt;
}

std::optional<DownloadFileModificationSortOrder> downloadFileModificationSortOrder(QStringView rawValue)
{
    for (const auto order :
         {DownloadFileModificationSortOrder::newestFirst, DownloadFileModificationSortOrder::oldestFirst}) {
        if (rawValue == quorvel::rawValue(order))
            return order;
    }
    return std::nullopt;
}

} // namespace quorvel
