#pragma once

#include "records/SqliteError.h"
#include "records/SqliteStatement.h"

#include <QString>

#include <cstdint>
#include <expected>

struct sqlite3;

namespace quorvel {

// One SQLite connection, opened read-write (created when missing) in serialized threading mode;
// closed when destroyed. Move-only.
class SqliteConnection
{
public:
    SqliteConnection() = default;
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    // Any handle SQLite returns on failure is closed before the error is returned.
    [[nodiscard]] static std::expected<SqliteConnection, SqliteError> open(const QString& path);
    // Opens an existing file strictly for reading: nothing is created, converted or upgraded. A
    // write-ahead-log database without a log beside it has no writer; it is then read as immutable,
    // because an ordinary read-only connection would leave a new log and shared-memory file behind.
    [[nodiscard]] static std::expected<SqliteConnection, SqliteError> openReadOnly(const QString& path);

    [[nodiscard]] bool isOpen() const { return m_connection != nullptr; }

    // Runs one statement or a whole script (statements separated by ";") in one call.
    [[nodiscard]] std::expected<void, SqliteError> execute(const QString& script);
    [[nodiscard]] std::expected<SqliteStatement, SqliteError> prepare(const QString& sql);
    // PRAGMA user_version.
    [[nodiscard]] std::expected<std::int64_t, SqliteError> userVersion();

    // The connection's current message, or "未知错误" when it has none or is closed.
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] std::int64_t changes() const;

    void close();

private:
    explicit SqliteConnection(sqlite3* connection) noexcept : m_connection(connection) {}

    sqlite3* m_connection = nullptr;
};

} // namespace quorvel
