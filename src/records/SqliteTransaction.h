#pragma once

#include "records/SqliteError.h"

#include <expected>

namespace quorvel {

class SqliteConnection;

// BEGIN IMMEDIATE … COMMIT. Rolled back when destroyed before a successful commit (a failing
// rollback is ignored: the connection rolls back on its own when the transaction cannot continue).
class SqliteTransaction
{
public:
    [[nodiscard]] static std::expected<SqliteTransaction, SqliteError> begin(SqliteConnection& connection);

    SqliteTransaction(SqliteTransaction&& other) noexcept;
    SqliteTransaction& operator=(SqliteTransaction&&) = delete;
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();

    [[nodiscard]] std::expected<void, SqliteError> commit();
    void rollback();

private:
    explicit SqliteTransaction(SqliteConnection& connection) : m_connection(&connection) {}

    SqliteConnection* m_connection = nullptr; // null once committed or rolled back
};

} // namespace quorvel
