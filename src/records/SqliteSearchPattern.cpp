/*
 * Builds the search pattern in a fixed order: trim, reject blank input, lower-case, escape, then
 * wrap in wildcards.
 */
#include "records/SqliteSearchPattern.h"

namespace quorvel {

std::optional<QString> sqliteContainsPattern(const QString& searchText)
{
    const QString trimmed = searchText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString escaped = trimmed.toLower();
    // Backslashes go first, or the ones added for "%" and "_" would be doubled; "5%" ends up as
    // "%5\%%".
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

} // namespace quorvel
