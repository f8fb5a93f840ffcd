/*
 * Reads the history table of a SQLite database into plain rows, oldest first, and returns SQLite's
 * message when a step fails. The connection is opened read-only, one query is prepared and stepped
 * to its end, and the two deleters release statement and connection on every return path.
 */
#include "HistoryRows.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace quorvel::test {

namespace {

struct ConnectionCloser
{
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

QString textColumn(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its byte count, the order SQLite asks for, so the count belongs
    // to the UTF-8 form. An SQL NULL becomes a null string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

} // namespace

std::expected<QList<HistoryRow>, QString> readHistoryRows(const QString& databasePath)
{
    if (!QFile::exists(databasePath))
        return std::unexpected(QStringLiteral("no history database at ") + databasePath);
    sqlite3* opened = nullptr;
    const int status =
        sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    // Taken over before the status is checked, because SQLite usually hands out a connection even
    // when opening fails, and that one must be closed too.
    const std::unique_ptr<sqlite3, ConnectionCloser> connection(opened);
    if (status != SQLITE_OK)
        return std::unexpected(QString::fromUtf8(sqlite3_errmsg(opened)));
    // The program may still be writing, so a locked database is retried for up to five seconds.
    sqlite3_busy_timeout(connection.get(), 5000);

    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(connection.get(),
                           "SELECT file_name, source_path, destination_path, succeeded, trigger, operation_kind "
                           "FROM history_records ORDER BY performed_at",
                           -1, &prepared, nullptr) != SQLITE_OK)
        return std::unexpected(QString::fromUtf8(sqlite3_errmsg(connection.get())));
    // Declared after the connection and therefore finalized before it closes.
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);
    QList<HistoryRow> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        rows.append({textColumn(statement.get(), 0), textColumn(statement.get(), 1), textColumn(statement.get(), 2),
                     sqlite3_column_int(statement.get(), 3) == 1, textColumn(statement.get(), 4),
                     textColumn(statement.get(), 5)});
    }
    // The loop ends on anything but a row. Only SQLITE_DONE means the list is complete; otherwise
    // the partial rows are dropped and the error returned.
    if (step != SQLITE_DONE)
        return std::unexpected(QString::fromUtf8(sqlite3_errmsg(connection.get())));
    return rows;
}

} // namespace quorvel::test
