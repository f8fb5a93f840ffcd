/*
 * Owns a SQLite handle and turns result codes into errors that carry a code and a text. Both ways
 * of opening pass the new handle through prepared(), which returns it with the tokenizer
 * registered or closes it and returns the error. On a closed connection, execute() and prepare()
 * fail with SQLITE_MISUSE without calling SQLite.
 */
#include "records/SqliteConnection.h"

#include "records/BigramTokenizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <utility>

namespace quorvel {

namespace {

QString messageOf(const char* message)
{
    QString text = message ? QString::fromUtf8(message) : QString();
    return text.isEmpty() ? SqliteError::unknownMessage() : text;
}

// Every connection knows the search tables' tokenizer: without it, a write whose trigger feeds a
// search table would fail, and so would every search.
std::expected<sqlite3*, SqliteError> prepared(sqlite3* handle, int openCode)
{
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is copied into the error first, because its memory belongs to the handle.
    if (openCode != SQLITE_OK) {
        SqliteError error{openCode, messageOf(handle ? sqlite3_errmsg(handle) : nullptr)};
        sqlite3_close_v2(handle); // harmless on null
        return std::unexpected(error);
    }
    if (auto registered = BigramTokenizer::registerWith(handle); !registered) {
        sqlite3_close_v2(handle);
        return std::unexpected(registered.error());
    }
    return handle;
}

} // namespace

// The source is left with null, so its destructor closes nothing and the handle keeps a single
// owner.
SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr))
{
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    // Without this test, moving a connection onto itself would close its handle and leave it null.
    if (this != &other) {
        close();
        m_connection = std::exchange(other.m_connection, nullptr);
    }
    return *this;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

std::expected<SqliteConnection, SqliteError> SqliteConnection::open(const QString& path)
{
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    auto connection = prepared(handle, code);
    if (!connection)
        return std::unexpected(connection.error());
    return SqliteConnection(*connection);
}

std::expected<SqliteConnection, SqliteError> SqliteConnection::openReadOnly(const QString& path)
{
    // Also turns away directories, and reports a missing file with a message of its own before
    // SQLite is involved.
    if (!QFileInfo(path).isFile())
        return std::unexpected(
            SqliteError{SQLITE_CANTOPEN, QCoreApplication::translate("SqliteConnection", "数据库文件不存在。")});
    // Building the address through QUrl percent-encodes characters such as "?" and "#" in the
    // path; written raw, they would end the file name early and be read as the start of the query
    // or fragment.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QFileInfo::exists(path + QStringLiteral("-wal")) ? QStringLiteral("mode=ro")
                                                                  : QStringLiteral("mode=ro&immutable=1"));
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    const int code = sqlite3_open_v2(uri.toEncoded().constData(), &handle, flags, nullptr);
    auto connection = prepared(handle, code);
    if (!connection)
        return std::unexpected(connection.error());
    return SqliteConnection(*connection);
}

// Can be called repeatedly: the pointer is null after the first call, so the destructor does
// nothing more.
void SqliteConnection::close()
{
    // close_v2 defers the close until the last statement is finalised, so a statement that
    // outlives its connection object cannot leave the handle dangling.
    if (m_connection)
        sqlite3_close_v2(m_connection);
    m_connection = nullptr;
}

QString SqliteConnection::errorMessage() const
{
    return messageOf(m_connection ? sqlite3_errmsg(m_connection) : nullptr);
}

std::int64_t SqliteConnection::changes() const
{
    return m_connection ? sqlite3_changes64(m_connection) : 0;
}

// Statements run in order up to the first that fails. Those before it are not undone here, so a
// script that must apply as a whole needs a transaction around it.
std::expected<void, SqliteError> SqliteConnection::execute(const QString& script)
{
    if (!m_connection)
        return std::unexpected(SqliteError{SQLITE_MISUSE, SqliteError::unknownMessage()});
    char* message = nullptr;
    const int code = sqlite3_exec(m_connection, script.toUtf8().constData(), nullptr, nullptr, &message);
    if (code == SQLITE_OK)
        return {};
    // SQLite allocates this message and leaves freeing it to the caller, so it is copied before
    // sqlite3_free(), which accepts null.
    QString text = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    if (text.isEmpty())
        text = errorMessage();
    return std::unexpected(SqliteError{code, text});
}

std::expected<SqliteStatement, SqliteError> SqliteConnection::prepare(const QString& sql)
{
    if (!m_connection)
        return std::unexpected(SqliteError{SQLITE_MISUSE, SqliteError::unknownMessage()});
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The length counts the terminating NUL, which spares SQLite a copy of the text. The last
    // argument, null, discards the position where parsing stopped, so only the first statement in
    // the text is compiled.
    const int code =
        sqlite3_prepare_v2(m_connection, utf8.constData(), static_cast<int>(utf8.size()) + 1, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        // The message is taken at once, since a later call on the same connection can replace it.
        return std::unexpected(SqliteError{code, errorMessage()});
    }
    if (!statement) // only white space or a comment
        return std::unexpected(SqliteError{SQLITE_MISUSE, SqliteError::unknownMessage()});
    return SqliteStatement(m_connection, statement);
}

std::expected<std::int64_t, SqliteError> SqliteConnection::userVersion()
{
    auto statement = prepare(QStringLiteral("PRAGMA user_version;"));
    if (!statement)
        return std::unexpected(statement.error());
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    // A step that succeeds without a row is an error too, so a caller never mistakes it for
    // version 0, which a new database reports.
    if (!*row)
        return std::unexpected(SqliteError{SQLITE_ERROR, SqliteError::unknownMessage()});
    return statement->columnInt64(0);
}

} // namespace quorvel
