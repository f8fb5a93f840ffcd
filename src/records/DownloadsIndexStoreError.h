#pragma once

#include <QString>

namespace quorvel {

// A failure of the Downloads index database; database failures carry the database's own message.
struct DownloadsIndexStoreError
{
    enum class Kind {
        openDatabase,
        execute,
        prepare,
        bind,
        step,
        unsupportedSchema,
        invalidRecord,
        conflictingSnapshots,
    };

    Kind kind = Kind::openDatabase;
    QString message;       // the text payload of the database cases
    int schemaVersion = 0; // unsupportedSchema only

    static DownloadsIndexStoreError withMessage(Kind kind, QString message) { return {kind, std::move(message), 0}; }
    static DownloadsIndexStoreError unsupportedSchema(int version) { return {Kind::unsupportedSchema, {}, version}; }
    static DownloadsIndexStoreError invalidRecord() { return {Kind::invalidRecord, {}, 0}; }
    static DownloadsIndexStoreError conflictingSnapshots() { return {Kind::conflictingSnapshots, {}, 0}; }

    [[nodiscard]] QString description() const;

    friend bool operator==(const DownloadsIndexStoreError&, const DownloadsIndexStoreError&) = default;
};

} // namespace quorvel
