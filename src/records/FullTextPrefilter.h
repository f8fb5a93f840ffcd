#pragma once

#include "records/SqliteConnection.h"
#include "records/SqliteError.h"

#include <QString>

#include <expected>
#include <optional>

namespace quorvel {

// Narrows a substring search to the rows a full-text table of code-point pairs names. The written
// LIKE clause stays the final check, so the table only has to name every matching row, never only
// them. Worth it only for texts that few rows contain: for a common text, walking the time index
// with the LIKE clause reaches a page sooner than collecting and sorting every candidate.
class FullTextPrefilter
{
public:
    // Above this many candidate rows the plain query is the cheaper one.
    static constexpr int selectiveCandidateLimit = 10000;
    // A single code point has no pair to look up.
    static constexpr int minimumCodePoints = 2;

    // The full-text phrase for a search text: the trimmed, lower-cased text quoted as one phrase, or
    // nothing when it is shorter than `minimumCodePoints`.
    [[nodiscard]] static std::optional<QString> phrase(const QString& searchText);

    // Whether the phrase names at most `selectiveCandidateLimit` rows of the full-text table; stops
    // counting past the limit, so a common text costs a bounded walk.
    [[nodiscard]] static std::expected<bool, SqliteError>
    isSelective(SqliteConnection& connection, const QString& fullTextTable, const QString& phrase);

    // The rowid subquery to use in "rowid IN (…)", with one placeholder for the phrase.
    [[nodiscard]] static QString rowidSubquery(const QString& fullTextTable);
};

} // namespace quorvel
