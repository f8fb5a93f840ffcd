#pragma once

#include <QString>

namespace quorvel {

// A failure of the history database: a fixed text followed by SQLite's own message.
struct HistoryStoreError
{
    enum class Kind {
        openDatabase,
        execute,
        prepare,
        bind,
        step,
        unsupportedSchema,
        invalidRecord,
    };

    HistoryStoreError(Kind kind, QString message = {}, qint32 version = 0)
        : kind(kind), message(std::move(message)), version(version)
    {
    }

    Kind kind;
    QString message; // SQLite's message; empty for unsupportedSchema and invalidRecord
    qint32 version;  // unsupportedSchema only

    [[nodiscard]] QString description() const;

    friend bool operator==(const HistoryStoreError&, const HistoryStoreError&) = default;
};

} // namespace quorvel
