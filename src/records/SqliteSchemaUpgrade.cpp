#include "records/SqliteSchemaUpgrade.h"

#include "records/SqliteTransaction.h"

#include <QtGlobal>

namespace quorvel {

std::expected<void, SqliteSchemaUpgrade::Failure>
SqliteSchemaUpgrade::apply(SqliteConnection& connection, const QList<Step>& steps, const QString& databasePath)
{
    const auto failed = [](Failure::Kind kind, SqliteError error) {
        return std::unexpected(Failure{kind, std::move(error), 0});
    };
    // Recursive triggers make a replacing insert fire the delete trigger that keeps a search table in
    // step with its rows. Such an insert needs a statement journal, which by default is a temporary
    // file created and unlinked for every row; it only ever undoes one statement, so memory will do.
    if (auto set = connection.execute(QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 3000; "
                                                     "PRAGMA recursive_triggers = ON; PRAGMA temp_store = MEMORY;"));
        !set) {
        return failed(Failure::Kind::execute, set.error());
    }
    const auto version = connection.userVersion();
    if (!version)
        return failed(Failure::Kind::step, version.error());
    // A negative version is no version this application wrote either: never touch it.
    if (*version < 0 || (!steps.isEmpty() && *version > steps.constLast().version))
        return std::unexpected(Failure{Failure::Kind::unsupportedVersion, SqliteError{}, *version});
    if (auto set = connection.execute(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")); !set)
        return failed(Failure::Kind::execute, set.error());
    // Rebuilding the search table of a large database takes a while; say why the start waits.
    if (*version > 0 && !steps.isEmpty() && *version < steps.constLast().version) {
        qInfo("Upgrading %s from version %lld to %lld; a large database can take a minute.",
              qUtf8Printable(databasePath), static_cast<long long>(*version),
              static_cast<long long>(steps.constLast().version));
    }
    for (const Step& step : steps) {
        if (*version >= step.version)
            continue;
        auto transaction = SqliteTransaction::begin(connection);
        if (!transaction)
            return failed(Failure::Kind::execute, transaction.error());
        if (auto executed = connection.execute(step.script); !executed)
            return failed(Failure::Kind::execute, executed.error());
        if (auto committed = transaction->commit(); !committed)
            return failed(Failure::Kind::execute, committed.error());
    }
    return {};
}

} // namespace quorvel
