/*
 * Turns a search text into a quoted full-text phrase, tests whether few enough rows match it, and
 * supplies the condition that narrows a query to them.
 */
#include "records/FullTextPrefilter.h"

namespace quorvel {

std::optional<QString> FullTextPrefilter::phrase(const QString& searchText)
{
    const QString lowered = searchText.trimmed().toLower();
    // Counts code points, so a surrogate pair is one character, not two.
    if (lowered.toUcs4().size() < minimumCodePoints)
        return std::nullopt;
    QString quoted = lowered;
    // Inner quotes are doubled to stay literal: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

std::expected<bool, SqliteError> FullTextPrefilter::isSelective(SqliteConnection& connection,
                                                                const QString& fullTextTable, const QString& phrase)
{
    // The inner LIMIT stops one row past the limit, enough to tell "too many" without counting
    // every match.
    auto statement =
        connection.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + fullTextTable +
                           QStringLiteral(" WHERE ") + fullTextTable + QStringLiteral(" MATCH ? LIMIT ?);"));
    if (!statement)
        return std::unexpected(statement.error());
    const QList<SqliteBinding> bindings{phrase, std::int64_t{selectiveCandidateLimit + 1}};
    if (auto bound = statement->bindAll(bindings); !bound)
        return std::unexpected(bound.error());
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    return *row && statement->columnInt64(0) <= selectiveCandidateLimit;
}

// The phrase stays a placeholder that the caller must bind.
QString FullTextPrefilter::rowidSubquery(const QString& fullTextTable)
{
    return QStringLiteral("rowid IN (SELECT rowid FROM ") + fullTextTable + QStringLiteral(" WHERE ") + fullTextTable +
           QStringLiteral(" MATCH ?)");
}

} // namespace quorvel
