#pragma once

#include "records/SqliteConnection.h"
#include "records/SqliteError.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <expected>

namespace quorvel {

// Readies a writable connection's schema: sets the connection's pragmas, reads the version before
// anything rewrites the file (switching to WAL rewrites its header, and a database of a version this
// build does not know must stay exactly as it is), refuses such versions, switches to WAL and runs
// every missing step in a transaction of its own, so an interrupted upgrade leaves the last complete
// version.
class SqliteSchemaUpgrade
{
public:
    // Brings the schema from any earlier version to `version`; the script sets user_version itself.
    struct Step
    {
        std::int64_t version = 0;
        QString script;
    };

    struct Failure
    {
        enum class Kind { execute, step, unsupportedVersion };
        Kind kind = Kind::execute;
        SqliteError error;
        std::int64_t version = 0; // unsupportedVersion only
    };

    // `steps` in ascending order of version; the last one is the current version. `databasePath`
    // names the file in the note logged before an existing database is upgraded.
    [[nodiscard]] static std::expected<void, Failure> apply(SqliteConnection& connection, const QList<Step>& steps,
                                                            const QString& databasePath);
};

} // namespace quorvel
