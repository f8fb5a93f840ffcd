#pragma once

#include "records/SqliteBinding.h"
#include "records/SqliteError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <span>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

// One prepared statement; finalised when destroyed. Parameters are numbered from 1, columns from 0.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* connection, sqlite3_stmt* statement) noexcept
        : m_connection(connection), m_statement(statement)
    {
    }
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    [[nodiscard]] bool isValid() const { return m_statement != nullptr; }

    // Texts are bound as copies, so the argument need not outlive the call.
    [[nodiscard]] std::expected<void, SqliteError> bindText(int index, const QString& value);
    [[nodiscard]] std::expected<void, SqliteError> bindText(int index, const QByteArray& utf8);
    [[nodiscard]] std::expected<void, SqliteError> bindDouble(int index, double value);
    [[nodiscard]] std::expected<void, SqliteError> bindInt64(int index, std::int64_t value);
    [[nodiscard]] std::expected<void, SqliteError> bindNull(int index);
    [[nodiscard]] std::expected<void, SqliteError> bind(int index, const SqliteBinding& value);
    // Binds the values to parameters 1, 2, … in order.
    [[nodiscard]] std::expected<void, SqliteError> bindAll(std::span<const SqliteBinding> values);

    // true: a row is available; false: the statement completed.
    [[nodiscard]] std::expected<bool, SqliteError> step();
    // Steps once and requires completion (for statements that return no rows).
    [[nodiscard]] std::expected<void, SqliteError> run();

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] bool columnIsNull(int column) const;
    [[nodiscard]] QString columnText(int column) const;
    [[nodiscard]] double columnDouble(int column) const;
    [[nodiscard]] std::int64_t columnInt64(int column) const;

    // Makes the statement ready to run again; bindings are kept unless cleared.
    void reset();
    void clearBindings();
    void finalize();

private:
    [[nodiscard]] SqliteError lastError(int code) const;

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace quorvel
