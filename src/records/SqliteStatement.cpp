/*
 * Carries one prepared SQLite statement through its life: bind parameters, step through the rows,
 * read columns, then reset for another run or finalise. The object owns the statement handle,
 * while the connection is only borrowed to fetch error texts and must outlive it. SQLite refuses
 * new bindings on a statement that is part-way through its rows, so bind before the first step or
 * after reset(). The column readers report no errors, and their values mean something only while
 * the last step() returned true.
 */
#include "records/SqliteStatement.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <utility>

namespace quorvel {

// The source is left with null handles, so only one object ever finalises the statement.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)), m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    // Without this check a self-move would finalise the statement and then keep nothing.
    if (this != &other) {
        finalize();
        m_connection = std::exchange(other.m_connection, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    finalize();
}

void SqliteStatement::finalize()
{
    // The result is ignored because sqlite3_finalize() only repeats the failure of the last step.
    // Clearing the pointer afterwards makes a second call, such as the destructor's, do nothing.
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

// SQLite keeps one current message per connection, so this has to run directly after the failing
// call, before another call on that connection replaces the text.
SqliteError SqliteStatement::lastError(int code) const
{
    const char* message = m_connection ? sqlite3_errmsg(m_connection) : nullptr;
    QString text = message ? QString::fromUtf8(message) : QString();
    if (text.isEmpty())
        text = SqliteError::unknownMessage();
    return SqliteError{code, text};
}

std::expected<void, SqliteError> SqliteStatement::bindText(int index, const QString& value)
{
    return bindText(index, value.toUtf8());
}

std::expected<void, SqliteError> SqliteStatement::bindText(int index, const QByteArray& utf8)
{
    // A null QByteArray has no data pointer; SQLite would bind NULL for it.
    static const char empty = '\0';
    // A null QString arrives here as null bytes too, so both are stored as empty text; a real NULL
    // has to be asked for through bindNull().
    const char* data = utf8.isNull() ? &empty : utf8.constData();
    const int code = sqlite3_bind_text(m_statement, index, data, static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        return std::unexpected(lastError(code));
    return {};
}

std::expected<void, SqliteError> SqliteStatement::bindDouble(int index, double value)
{
    const int code = sqlite3_bind_double(m_statement, index, value);
    if (code != SQLITE_OK)
        return std::unexpected(lastError(code));
    return {};
}

std::expected<void, SqliteError> SqliteStatement::bindInt64(int index, std::int64_t value)
{
    const int code = sqlite3_bind_int64(m_statement, index, value);
    if (code != SQLITE_OK)
        return std::unexpected(lastError(code));
    return {};
}

std::expected<void, SqliteError> SqliteStatement::bindNull(int index)
{
    const int code = sqlite3_bind_null(m_statement, index);
    if (code != SQLITE_OK)
        return std::unexpected(lastError(code));
    return {};
}

std::expected<void, SqliteError> SqliteStatement::bind(int index, const SqliteBinding& value)
{
    return std::visit(
        [&](const auto& v) -> std::expected<void, SqliteError> {
            using T = std::decay_t<decltype(v)>;
            // The final else takes whatever alternative is not named above as an integer, so a new
            // alternative in SqliteBinding needs its own branch here.
            if constexpr (std::is_same_v<T, std::monostate>)
                return bindNull(index);
            else if constexpr (std::is_same_v<T, QString>)
                return bindText(index, v);
            else if constexpr (std::is_same_v<T, double>)
                return bindDouble(index, v);
            else
                return bindInt64(index, v);
        },
        value);
}

std::expected<void, SqliteError> SqliteStatement::bindAll(std::span<const SqliteBinding> values)
{
    // Three values go to parameters 1, 2 and 3. The first failure stops the loop and leaves the
    // earlier ones bound; parameters beyond the span keep what they had, or NULL if they were
    // never bound.
    int index = 1;
    for (const SqliteBinding& value : values) {
        if (auto bound = bind(index++, value); !bound)
            return bound;
    }
    return {};
}

std::expected<bool, SqliteError> SqliteStatement::step()
{
    if (!m_statement)
        return std::unexpected(SqliteError{SQLITE_MISUSE, SqliteError::unknownMessage()});
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    return std::unexpected(lastError(code));
}

std::expected<void, SqliteError> SqliteStatement::run()
{
    auto stepped = step();
    if (!stepped)
        return std::unexpected(stepped.error());
    // The statement is then still standing on that row, and needs reset() or finalize() before it
    // can be run afresh.
    if (*stepped)
        return std::unexpected(
            SqliteError{SQLITE_MISUSE, QCoreApplication::translate("SqliteStatement", "statement returned a row")});
    return {};
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqliteStatement::columnText(int column) const
{
    // The text has to be fetched before its size, because this call may convert the value to UTF-8
    // and the byte count must be that of the converted form. NULL gives a null QString, empty text
    // an empty one.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::int64_t SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

void SqliteStatement::reset()
{
    // The returned code is dropped since it repeats the failure that step() has already reported.
    if (m_statement)
        sqlite3_reset(m_statement);
}

void SqliteStatement::clearBindings()
{
    // Afterwards each parameter reads as NULL until it is bound again.
    if (m_statement)
        sqlite3_clear_bindings(m_statement);
}

} // namespace quorvel
