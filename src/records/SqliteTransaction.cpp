/*
 * Ties a database transaction to the lifetime of an object: m_connection is non-null exactly while
 * there is something left to commit or roll back. The connection is borrowed and must outlive the
 * object.
 */
#include "records/SqliteTransaction.h"

#include "records/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

namespace quorvel {

std::expected<SqliteTransaction, SqliteError> SqliteTransaction::begin(SqliteConnection& connection)
{
    // IMMEDIATE takes the write lock now, so a competing writer shows up as a failure here and not
    // at a later write.
    if (auto begun = connection.execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;")); !begun)
        return std::unexpected(begun.error());
    return SqliteTransaction(connection);
}

// Emptying the source keeps a moved-from object, such as the temporary in begin(), from rolling
// back the live transaction.
SqliteTransaction::SqliteTransaction(SqliteTransaction&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr))
{
}

SqliteTransaction::~SqliteTransaction()
{
    rollback();
}

std::expected<void, SqliteError> SqliteTransaction::commit()
{
    if (!m_connection)
        return std::unexpected(SqliteError{SQLITE_MISUSE, SqliteError::unknownMessage()});
    auto committed = m_connection->execute(QStringLiteral("COMMIT;"));
    if (committed)
        m_connection = nullptr;
    return committed; // on failure the destructor rolls back
}

void SqliteTransaction::rollback()
{
    if (m_connection)
        (void)m_connection->execute(QStringLiteral("ROLLBACK;"));
    m_connection = nullptr;
}

} // namespace quorvel
