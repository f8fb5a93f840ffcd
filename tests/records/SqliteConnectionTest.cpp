/*
 * Checks the SQLite wrapper against real database files in a temporary tree: values bound and read
 * back, errors passed on with SQLite's own text, paths that cannot be opened, transactions, and a
 * statement that outlives its connection. Calls return a result that holds either a value or an
 * error. For step() the value is a bool, so a test looks at both the result and the bool inside
 * it: a row, the end of the rows, or a failure. Columns are read only after a step that gave a
 * row.
 */
#include "records/SqliteConnection.h"
#include "records/SqliteTransaction.h"

#include "support/TemporaryTree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class SqliteConnectionTest : public ::testing::Test
{
protected:
    // Returns a value, so it cannot use ASSERT, which needs a void function. On failure it records
    // the message and hands back a default connection, and the test goes on with that.
    SqliteConnection openOrFail(const QString& path)
    {
        auto opened = SqliteConnection::open(path);
        EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message.toStdString());
        return opened ? std::move(*opened) : SqliteConnection();
    }

    // Counts the rows of a table that must be named t. COUNT(*) gives one row even for an empty
    // table, so the step has to deliver one before column 0 is read.
    int64_t countRows(SqliteConnection& connection)
    {
        auto statement = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM t;"));
        EXPECT_TRUE(statement.has_value());
        auto row = statement->step();
        EXPECT_TRUE(row.has_value() && *row);
        return statement->columnInt64(0);
    }

    test::TemporaryTree m_tree;
};

TEST_F(SqliteConnectionTest, BindsAndReadsEveryValueKindAcrossReopen)
{
    const QString path = m_tree.path(QStringLiteral("values.sqlite"));
    {
        // The inner scope destroys the statement and then the connection, so the values read below
        // come from the file and not from an open connection.
        SqliteConnection connection = openOrFail(path);
        ASSERT_TRUE(connection.execute(QStringLiteral("CREATE TABLE t (a TEXT, b REAL, c INTEGER, d TEXT);")));
        auto insert = connection.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?);"));
        ASSERT_TRUE(insert.has_value());
        // The integer is 2^53 + 1, which a double cannot hold: a detour through double would give
        // ...992. The text carries quotes and SQL that would matter if it were pasted into the
        // statement, and monostate stands for NULL.
        const SqliteBinding values[] = {QStringLiteral("下载 ü 'quoted' ; DROP TABLE t;"), 1.5,
                                        std::int64_t{9'007'199'254'740'993}, std::monostate{}};
        ASSERT_TRUE(insert->bindAll(values));
        ASSERT_TRUE(insert->run());
        // Reuse with other values: empty text must stay text, not NULL.
        insert->reset();
        // Only parameter 1 is bound again, and only column 0 of the second row is checked, so the
        // outcome does not depend on what reset() does with the other three.
        ASSERT_TRUE(insert->bindText(1, QString()));
        ASSERT_TRUE(insert->run());
    }
    SqliteConnection reopened = openOrFail(path);
    auto select = reopened.prepare(QStringLiteral("SELECT a, b, c, d FROM t ORDER BY rowid;"));
    ASSERT_TRUE(select.has_value());
    ASSERT_EQ(select->columnCount(), 4);
    auto row = select->step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(select->columnText(0), QStringLiteral("下载 ü 'quoted' ; DROP TABLE t;"));
    EXPECT_EQ(select->columnDouble(1), 1.5);
    EXPECT_EQ(select->columnInt64(2), 9'007'199'254'740'993);
    EXPECT_TRUE(select->columnIsNull(3));
    row = select->step();
    ASSERT_TRUE(row && *row);
    EXPECT_FALSE(select->columnIsNull(0));
    EXPECT_EQ(select->columnText(0), QString());
    // The third step must succeed and yield false: the end of the rows is not an error.
    row = select->step();
    ASSERT_TRUE(row.has_value());
    EXPECT_FALSE(*row);
}

TEST_F(SqliteConnectionTest, ReportsSqliteMessagesAsErrors)
{
    SqliteConnection connection = openOrFail(m_tree.path(QStringLiteral("errors.sqlite")));
    // The first statement of the script takes effect before the second fails. Table t therefore
    // exists below, and the next error names the missing column rather than a missing table.
    auto badScript = connection.execute(QStringLiteral("CREATE TABLE t (a); CREATE TABLE t (a);"));
    ASSERT_FALSE(badScript.has_value());
    EXPECT_TRUE(badScript.error().message.contains(QStringLiteral("already exists")));

    auto badPrepare = connection.prepare(QStringLiteral("SELECT nope FROM t;"));
    ASSERT_FALSE(badPrepare.has_value());
    EXPECT_TRUE(badPrepare.error().message.contains(QStringLiteral("nope")));

    ASSERT_TRUE(connection.execute(QStringLiteral("CREATE TABLE u (a INTEGER NOT NULL);")));
    auto insert = connection.prepare(QStringLiteral("INSERT INTO u VALUES (?);"));
    ASSERT_TRUE(insert.has_value());
    // Parameters count from 1 and the statement has one, so index 2 is refused at binding.
    auto outOfRange = insert->bindInt64(2, 1);
    ASSERT_FALSE(outOfRange.has_value());
    EXPECT_FALSE(outOfRange.error().message.isEmpty());
    // Binding NULL succeeds even for a NOT NULL column; the constraint is checked when the
    // statement runs.
    ASSERT_TRUE(insert->bindNull(1));
    auto constraint = insert->run();
    ASSERT_FALSE(constraint.has_value());
    EXPECT_TRUE(constraint.error().message.contains(QStringLiteral("NOT NULL")));

    // The statement insert still exists while its connection is closed. Afterwards execute() must
    // return an error, and errorMessage() falls back to a fixed text.
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(connection.execute(QStringLiteral("SELECT 1;")).has_value());
    EXPECT_EQ(connection.errorMessage(), QStringLiteral("未知错误"));
}

TEST_F(SqliteConnectionTest, OpenFailsForUnusablePaths)
{
    auto directory = SqliteConnection::open(m_tree.makeDirectory(QStringLiteral("folder")));
    ASSERT_FALSE(directory.has_value());
    EXPECT_FALSE(directory.error().message.isEmpty());

    // SQLite creates a missing database file, but not the directory it should lie in.
    auto missingParent = SqliteConnection::open(m_tree.path(QStringLiteral("missing/db.sqlite")));
    EXPECT_FALSE(missingParent.has_value());

    // A file that is not a database opens lazily and fails at its first statement with SQLite's message.
    const QString notDatabase = m_tree.writeFile(QStringLiteral("text.sqlite"), QByteArray(4096, 'x'));
    auto opened = SqliteConnection::open(notDatabase);
    ASSERT_TRUE(opened.has_value());
    auto version = opened->userVersion();
    ASSERT_FALSE(version.has_value());
    EXPECT_TRUE(version.error().message.contains(QStringLiteral("not a database")));
    // Neither opening nor the failed read may change a file that belongs to something else.
    EXPECT_EQ(m_tree.read(QStringLiteral("text.sqlite")), QByteArray(4096, 'x'));
}

TEST_F(SqliteConnectionTest, TransactionCommitsOrRollsBackWhenAbandoned)
{
    SqliteConnection connection = openOrFail(m_tree.path(QStringLiteral("tx.sqlite")));
    ASSERT_TRUE(connection.execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY);")));
    {
        auto transaction = SqliteTransaction::begin(connection);
        ASSERT_TRUE(transaction.has_value());
        ASSERT_TRUE(connection.execute(QStringLiteral("INSERT INTO t VALUES (1);")));
        ASSERT_TRUE(transaction->commit());
    }
    {
        auto transaction = SqliteTransaction::begin(connection);
        ASSERT_TRUE(transaction.has_value());
        ASSERT_TRUE(connection.execute(QStringLiteral("INSERT INTO t VALUES (2);")));
        // A second BEGIN inside the transaction is an error, not a silent nesting.
        EXPECT_FALSE(SqliteTransaction::begin(connection).has_value());
    }
    // Row 1 was committed; row 2 was rolled back when its transaction object went out of scope
    // without a commit.
    EXPECT_EQ(countRows(connection), 1);
    // The abandoned transaction is closed: a new one can start.
    auto again = SqliteTransaction::begin(connection);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->commit());
    // A transaction ends with its first commit, so a second commit on the same object is an error.
    EXPECT_FALSE(again->commit().has_value());
}

TEST_F(SqliteConnectionTest, StatementOutlivingItsConnectionObjectStaysUsable)
{
    // Declared outside the block, so it takes over the prepared statement and is stepped for the
    // first time after the connection object is gone.
    SqliteStatement statement;
    {
        SqliteConnection connection = openOrFail(m_tree.path(QStringLiteral("late.sqlite")));
        auto prepared = connection.prepare(QStringLiteral("SELECT 42;"));
        ASSERT_TRUE(prepared.has_value());
        statement = std::move(*prepared);
    }
    auto row = statement.step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(statement.columnInt64(0), 42);
}

} // namespace
} // namespace quorvel
