/*
 * Registers a custom FTS5 tokenizer on a connection: the FTS5 interface is fetched through an SQL
 * call, then handed the table of three callbacks. FTS5 later calls the tokenizing callback, which
 * slides over the text one code point at a time and reports each neighbouring pair. The callbacks
 * share no changing state, so one static instance is enough.
 */
#include "records/BigramTokenizer.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <array>

// The C interface leaves this type to each tokenizer; this one has no state.
struct Fts5Tokenizer
{
};

namespace quorvel {
namespace {

using TokenCallback = int (*)(void* context, int flags, const char* token, int tokenLength, int start, int end);

// One instance serves every table and connection.
Fts5Tokenizer statelessInstance;

int createTokenizer(void*, const char**, int, Fts5Tokenizer** tokenizer)
{
    *tokenizer = &statelessInstance;
    return SQLITE_OK;
}

// Must free nothing: what it receives is the shared static instance, not an allocation.
void deleteTokenizer(Fts5Tokenizer*)
{
}

bool isContinuationByte(unsigned char byte)
{
    // Continuation bytes carry 10 in their top two bits: 0xa9 masks to 0x80 and matches, while the
    // lead byte 0xc3 masks to 0xc0 and does not.
    return (byte & 0xc0) == 0x80;
}

// The byte length of the code point at `offset`: a lead byte and at most three continuation bytes,
// so stray bytes of a malformed text still split into bounded units the same way every time.
int codePointLength(const char* text, int length, int offset)
{
    int end = offset + 1;
    while (end < length && end - offset < 4 && isContinuationByte(static_cast<unsigned char>(text[end])))
        ++end;
    return end - offset;
}

int tokenize(Fts5Tokenizer*, void* context, int, const char* text, int length, TokenCallback acceptToken)
{
    if (!text || length <= 0)
        return SQLITE_OK;
    // Two code points of at most four bytes each fill this exactly; a higher limit in
    // codePointLength would need a larger array.
    std::array<char, 8> token{};
    int firstStart = 0;
    int firstLength = codePointLength(text, length, 0);
    // Each round needs a second code point, so a text of just one yields no token. "Ab文" is five
    // bytes long and yields "ab" at 0 to 2 and "b文" at 1 to 5.
    while (firstStart + firstLength < length) {
        const int secondStart = firstStart + firstLength;
        const int secondLength = codePointLength(text, length, secondStart);
        const int tokenLength = firstLength + secondLength;
        for (int i = 0; i < tokenLength; ++i) {
            const char byte = text[firstStart + i];
            // Lowering replaces one byte by one byte, so the reported offsets still fit the
            // original text.
            token[std::size_t(i)] = (byte >= 'A' && byte <= 'Z') ? char(byte - 'A' + 'a') : byte;
        }
        const int code = acceptToken(context, 0, token.data(), tokenLength, firstStart, secondStart + secondLength);
        if (code != SQLITE_OK)
            return code;
        firstStart = secondStart;
        firstLength = secondLength;
    }
    return SQLITE_OK;
}

fts5_tokenizer bigramTokenizer{createTokenizer, deleteTokenizer, tokenize};

std::expected<fts5_api*, SqliteError> fullTextApi(sqlite3* connection)
{
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(connection, "SELECT fts5(?1);", -1, &statement, nullptr);
    fts5_api* api = nullptr;
    if (code == SQLITE_OK) {
        // FTS5 writes its interface pointer into api during the step below; it does so only if the
        // pointer type string matches its own.
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        code = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if ((code != SQLITE_ROW && code != SQLITE_DONE) || !api)
        return std::unexpected(SqliteError{code == SQLITE_OK ? SQLITE_ERROR : code,
                                           QCoreApplication::translate("BigramTokenizer", "全文检索不可用。")});
    return api;
}

} // namespace

std::expected<void, SqliteError> BigramTokenizer::registerWith(sqlite3* connection)
{
    auto api = fullTextApi(connection);
    if (!api)
        return std::unexpected(api.error());
    const int code = (*api)->xCreateTokenizer(*api, name, nullptr, &bigramTokenizer, nullptr);
    if (code != SQLITE_OK)
        return std::unexpected(SqliteError{code, QString::fromUtf8(sqlite3_errstr(code))});
    return {};
}

} // namespace quorvel
