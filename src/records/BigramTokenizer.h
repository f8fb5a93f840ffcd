#pragma once

#include "records/SqliteError.h"

#include <expected>

struct sqlite3;

namespace quorvel {

// A full-text tokenizer that splits text into overlapping pairs of code points, with ASCII letters
// lowered exactly as SQL's LOWER() lowers them. A search text of two or more code points is then a
// phrase of its pairs, and that phrase names every row whose lowered columns contain the text: also
// the two-character words most CJK searches are, which a trigram table cannot narrow.
class BigramTokenizer
{
public:
    static constexpr const char* name = "quorvel_bigram";

    // Makes the tokenizer known to one connection; every connection that reads or writes a table
    // using it needs this before the first statement touching that table.
    [[nodiscard]] static std::expected<void, SqliteError> registerWith(sqlite3* connection);
};

} // namespace quorvel
